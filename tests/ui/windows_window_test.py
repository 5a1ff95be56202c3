"""Project1.exe's window as Windows shows it: the windows platform plugin under
Wine, on a virtual X display.

windows_window_test.py WINE-RUN PROJECT1.EXE SCREENSHOT

Starts Xvfb and the program, finds the X window that Wine made for the
program's top-level window by its title, and checks its title and its client
area of 881 x 503, centred across the screen (no window manager runs, so the
X window is the client area and Wine's frame is not drawn). On a failure the
screen goes into SCREENSHOT (an X window dump, xwd). Everything it starts
ends with it; every wait is bounded.
"""

import contextlib
import os
import re
import subprocess
import sys
import time

WINE_RUN, PROJECT1, SCREENSHOT = sys.argv[1:4]
TITLE = "Velkor-淘宝信息采集"
SCREEN = (1280, 800)
CLIENT = (881, 503)
LAUNCH_TIME = 90  # seconds; a new Wine prefix takes about 10 of them


class CheckFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


@contextlib.contextmanager
def started(command, **options):
    process = subprocess.Popen(command, **options)
    try:
        yield process
    finally:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def start_display(stack):
    read_end, write_end = os.pipe()
    stack.enter_context(started(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
         "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL))
    os.close(write_end)
    with os.fdopen(read_end) as display:
        number = display.readline().strip()
    check(number.isdigit(), f"Xvfb gave the display {number!r}")
    os.environ["DISPLAY"] = ":" + number


def program_window():
    """Width, height, left and top of the X window with the program's title, or None."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, check=True,
                          timeout=10).stdout.decode("utf-8", "replace")
    for line in tree.splitlines():
        found = re.search(r'"(.*)": \(.*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)', line)
        if found and found.group(1) == TITLE:
            return tuple(int(found.group(n)) for n in range(2, 6))
    return None


def main():
    with contextlib.ExitStack() as stack:
        start_display(stack)
        try:
            # The program chooses the windows plugin (and DirectWrite) itself.
            environment = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
            program = stack.enter_context(started([WINE_RUN, PROJECT1], env=environment))
            deadline = time.monotonic() + LAUNCH_TIME
            window = program_window()
            while window is None or window[:2] != CLIENT:
                check(program.poll() is None, f"Project1.exe ended with {program.returncode}")
                check(time.monotonic() < deadline,
                      f"no window titled {TITLE} of {CLIENT} within {LAUNCH_TIME} s: {window}")
                time.sleep(0.2)
                window = program_window()
            width, height, left, top = window
            check(left == (SCREEN[0] - width) // 2,
                  f"the window's client area starts at x = {left}, not centred")
            check(0 < top < (SCREEN[1] - height) // 2 + 40,
                  f"the window's client area starts at y = {top}, not centred")
        except CheckFailed:
            subprocess.run(["xwd", "-root", "-silent", "-out", SCREENSHOT], timeout=30)
            print(f"The screen is in {SCREENSHOT}.", file=sys.stderr)
            raise


if __name__ == "__main__":
    try:
        main()
    except CheckFailed as failure:
        sys.exit(f"windows_window_test: {failure}")
    print(f"Project1.exe shows its window {TITLE}, {CLIENT[0]} x {CLIENT[1]}, centred.")
