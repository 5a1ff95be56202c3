"""The shop entry chain as a Python user would write it, on the pages that
extract_bench wrote: str.find and slicing over the decoded text, and, for a
side figure, BeautifulSoup reading the same fields. Prints one line per page
beside the C++ figure from extract_bench's JSON output. All figures are
processor time, which other work on a busy machine disturbs less than wall
time. "C++ faster" compares with Python's best case ("warm").

Usage: extract_chain.py PAGE_DIR CPP_JSON
"""

import ctypes
import json
import sys
import time
from pathlib import Path

from bs4 import BeautifulSoup

BLANKS = "".join(chr(code) for code in range(0x21))
LIST_START = '<div id="J_ShopList" bx-name="shoplist" bx-path="components/shoplist/">'
LIST_END = ('<div class="tb-supplement tb-supplement-suggset" bx-name="supplement-suggest" '
            'bx-path="components/bsrp/_supplement-suggest_/">')
KEYWORD = "女装"
DOMAIN = "taobao.com"
M_TRIM_THRESHOLD = -1
M_MMAP_THRESHOLD = -3


def between(text, start, end):
    at = text.find(start)
    if at < 0:
        return ""
    at += len(start)
    stop = text.find(end, at)
    if stop < 0:
        return ""
    return text[at:stop].strip(BLANKS)


def split(text, marker):
    text = text.strip(BLANKS)
    pieces = []
    at = 0
    while True:
        found = text.find(marker, at)
        if found < 0:
            break
        if found > at:
            pieces.append(text[at:found].strip(BLANKS))
        at = found + len(marker)
    if at < len(text):
        pieces.append(text[at:].strip(BLANKS))
    return pieces


def parse_entry(entry):
    anchor = between(entry, 'class="list-img"', '"_blank"')
    title = between(anchor, 'title="', '"')
    seller = between(entry, "<span>卖家:</span>", "</span>")
    wangwang = between(seller, DOMAIN + '">', '<span class="J_WangWang"')
    sales = between(entry, '<span class="info-sale">销量<em>', "</em>")
    business = between(between(entry, "<label>主营:</label>", "</p>"), 'target="_blank">', "</a>")
    url = between(anchor, 'href="//', '"')
    address = between(entry, '<span class="shop-address">', "</span>")
    return (KEYWORD + ":" + title, wangwang, sales, business, url, address)


def find_chain(page):
    return [parse_entry(entry) for entry in split(between(page, LIST_START, LIST_END), "找相似店铺")]


def soup_chain(page):
    shops = []
    shop_list = BeautifulSoup(page, "html.parser").find("div", id="J_ShopList")
    for item in shop_list.find_all("li", class_="list-item"):
        anchor = item.find("a", class_="list-img")
        seller = item.find("a", class_="shop-seller")
        shops.append((KEYWORD + ":" + anchor.get("title", "").strip(BLANKS),
                      next(seller.strings, "").strip(BLANKS),
                      item.find("span", class_="info-sale").em.get_text(strip=True),
                      item.find("p", class_="main-cat").a.get_text(strip=True),
                      anchor.get("href", "")[2:],
                      item.find("span", class_="shop-address").get_text(strip=True)))
    return shops


def best_mean_ms(chain, page, runs, batches=5):
    best = float("inf")
    for _ in range(batches):
        start = time.process_time()
        for _ in range(runs):
            chain(page)
        best = min(best, (time.process_time() - start) / runs)
    return best * 1000


def keep_freed_memory():
    """Tells glibc to keep freed memory instead of handing it back to the
    system: the chain's big slices then stop costing fresh pages on every run,
    which is the best case for Python."""
    libc = ctypes.CDLL(None)
    libc.mallopt(M_TRIM_THRESHOLD, 2**31 - 1)
    libc.mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024)


def main():
    pages = Path(sys.argv[1])
    cpp = {}
    for run in json.loads(Path(sys.argv[2]).read_text())["benchmarks"]:
        if run.get("run_type", "iteration") == "iteration":
            shops = int(run["name"].split("/")[1])
            cpp[shops] = min(cpp.get(shops, float("inf")), run["cpu_time"])
    texts = {}
    for shops in sorted(cpp):
        texts[shops] = (pages / f"results-{shops}.html").read_text(encoding="utf-8")
        records = find_chain(texts[shops])
        if sum(1 for record in records if record[4]) != shops:
            sys.exit(f"str.find chain read {len(records)} entries, not {shops} shops")
        if len(soup_chain(texts[shops])) != shops:
            sys.exit("BeautifulSoup did not find every shop")
    plain = {shops: best_mean_ms(find_chain, text, runs=max(1, 4000 // shops))
             for shops, text in texts.items()}
    keep_freed_memory()
    warm = {shops: best_mean_ms(find_chain, text, runs=max(1, 4000 // shops))
            for shops, text in texts.items()}
    soup = {shops: best_mean_ms(soup_chain, text, runs=1, batches=3 if shops < 100 else 1)
            for shops, text in texts.items()}
    print("Processor time per page in ms; 'warm' keeps glibc from returning freed memory.")
    print(f"{'page':>10} {'UTF-8 KB':>9} {'C++':>7} {'str.find':>9} {'warm':>7} "
          f"{'C++ faster':>11} {'bs4':>8} {'bs4/warm':>9}")
    for shops, text in texts.items():
        print(f"{shops:>4} shops {len(text.encode('utf-8')) / 1000:9.0f} {cpp[shops]:7.3f} "
              f"{plain[shops]:9.3f} {warm[shops]:7.3f} {warm[shops] / cpp[shops]:10.1f}x "
              f"{soup[shops]:8.0f} {soup[shops] / warm[shops]:8.0f}x")


main()
