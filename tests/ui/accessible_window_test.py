"""The window as a screen reader meets it, through the accessibility bus.

accessible_window_test.py PROJECT1 STAND_IN_MARKETPLACE

Runs inside a session bus of its own (dbus-run-session). Starts a virtual X
display, the accessibility bus and its registry, the stand-in marketplace and
the program, harvests one results page, then reads the controls' names,
relations and the list's description and opens a row with Return, all through
AT-SPI. A stand-in xdg-open first on the PATH records what the window asked to
open. Everything it starts ends with it, also when a check fails; every wait
is bounded.
"""

import contextlib
import ctypes
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

PROJECT1, STAND_IN = (os.path.abspath(path) for path in sys.argv[1:3])
LAUNCH_TIME = 60  # seconds for a program under the sanitizers to come up
HARVEST_TIME = 120  # seconds for one results page and its 20 shops
TAB_KEYSYM = 0xFF09
RETURN_KEYSYM = 0xFF0D


class CheckFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


def check_equal(actual, expected, what):
    check(actual == expected, f"{what}: {actual!r}, expected {expected!r}")


def await_value(probe, what, seconds=LAUNCH_TIME):
    """probe()'s first true value within the time, polled."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = probe()
        except Exception:  # the bus or the object is not there yet
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise CheckFailed(f"no {what} within {seconds} s")
        time.sleep(0.2)


def end_with_this_process():
    """In the child: dies with the test, even when the test is killed."""
    libc = ctypes.CDLL(None, use_errno=True)
    pr_set_pdeathsig = 1
    libc.prctl(pr_set_pdeathsig, signal.SIGKILL)


def start(stack, command, **options):
    process = subprocess.Popen(command, preexec_fn=end_with_this_process, **options)

    def stop():
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    stack.callback(stop)
    return process


def start_display(stack):
    """An Xvfb on a display number of its own choosing."""
    read_end, write_end = os.pipe()
    start(stack, ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                  "-nolisten", "tcp", "-noreset"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    # The number and its newline come in two writes, then the server closes
    # its end; an end closed here before that would make it give up.
    display = b""
    deadline = time.monotonic() + LAUNCH_TIME
    while not display.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
        check(ready, "Xvfb gave no display number")
        piece = os.read(read_end, 32)
        check(piece, "Xvfb ended without a display number")
        display += piece
    os.close(read_end)
    display = display.decode().strip()
    check(display.isdigit(), f"Xvfb gave the display {display!r}")
    os.environ["DISPLAY"] = ":" + display


def name_has_owner(bus, name):
    from gi.repository import Gio, GLib

    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"),
                          Gio.DBusCallFlags.NO_AUTO_START, 1000)
    return reply.unpack()[0]


def start_accessibility_bus(stack):
    """The bus launcher and the registry, started here rather than activated
    by the first call, so that they end with the test."""
    from gi.repository import Gio, GLib

    start(stack, ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    await_value(lambda: name_has_owner(session, "org.a11y.Bus"), "accessibility bus launcher")
    reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                              GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START, 5000)
    a11y_bus = Gio.DBusConnection.new_for_address_sync(
        reply.unpack()[0],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    start(stack, ["/usr/libexec/at-spi2-registryd"])
    await_value(lambda: name_has_owner(a11y_bus, "org.a11y.atspi.Registry"), "registry")


def start_marketplace(stack, folder):
    """The stand-in on a free port; its first line names its address."""
    log_path = os.path.join(folder, "marketplace.log")
    with open(log_path, "wb") as log:
        start(stack, [STAND_IN, "0"], stdout=log)

    def endpoint():
        with open(log_path, encoding="utf-8") as log:
            first = log.readline()
        return first.endswith("\n") and first.split()[3]

    return await_value(endpoint, "stand-in marketplace address")


def stand_in_xdg_open(folder):
    """An xdg-open that records how many arguments it got and each of them, in
    a file that appears whole; the folder to put first on the PATH, and the
    file."""
    bin_folder = os.path.join(folder, "bin")
    os.mkdir(bin_folder)
    opened = os.path.join(folder, "opened")
    script = os.path.join(bin_folder, "xdg-open")
    with open(script, "w", encoding="utf-8") as out:
        out.write(f"#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '{opened}.part' && "
                  f"mv '{opened}.part' '{opened}'\n")
    os.chmod(script, 0o755)
    return bin_folder, opened


def descendants(node, role):
    found = []
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        if child.getRole() == role:
            found.append(child)
        found.extend(descendants(child, role))
    return found


def labelled_by(node):
    import pyatspi

    labels = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for index in range(relation.getNTargets()):
                target = relation.getTarget(index)
                if target.getRole() == pyatspi.ROLE_LABEL:
                    labels.append(target.name)
    return labels


def find_window(desktop, title):
    for app in desktop:
        if app is not None and app.name == "Project1":
            for window in app:
                if window is not None and window.name == title:
                    return window
    return None


def check_names_and_relations(window):
    import pyatspi

    # Editable combo boxes hold text fields of their own; the three edit boxes
    # come in the order of the window's file.
    edits = [edit for edit in descendants(window, pyatspi.ROLE_TEXT)
             if edit.parent.getRole() != pyatspi.ROLE_COMBO_BOX]
    check_equal([edit.name for edit in edits], ["搜索关键词列表", "关键词", "获取前几页"],
                "the edit boxes' names")
    check_equal([labelled_by(edit) for edit in edits],
                [["搜索关键词列表:"], ["关键词:"], ["获取前", "页的信息"]],
                "the edit boxes' labels")
    page_count = edits[2].queryText()
    check_equal(page_count.getText(0, page_count.characterCount), "3", "the page count's text")

    combos = descendants(window, pyatspi.ROLE_COMBO_BOX)
    check_equal([labelled_by(combo) for combo in combos],
                [["店铺类型:"], ["地区:"], ["好评率:"]], "the combo boxes' labels")

    lists = descendants(window, pyatspi.ROLE_TABLE)
    check_equal(len(lists), 1, "tables")
    check_equal(lists[0].name, "搜索结果", "the list's name")
    check_equal(lists[0].description, "回车打开店铺网页，Ctrl+Shift+S 按销量排序",
                "the list's description")
    return edits, lists[0]


def press(button):
    action = button.queryAction()
    check(action.nActions > 0, f"the button {button.name!r} has no action")
    action.doAction(0)


def harvest_one_page(desktop, window, edits):
    import pyatspi

    edits[0].queryEditableText().setTextContents("连衣裙")
    edits[2].queryEditableText().setTextContents("1")
    start_button = [button for button in descendants(window, pyatspi.ROLE_PUSH_BUTTON)
                    if button.name == "开始获取"]
    check_equal(len(start_button), 1, "start buttons")
    press(start_button[0])

    def completion_box():
        for app in desktop:
            if app is not None and app.name == "Project1":
                for box in app:
                    if box is not None and box.getRole() in (pyatspi.ROLE_ALERT,
                                                             pyatspi.ROLE_DIALOG):
                        return box
        return None

    box = await_value(completion_box, "completion box", HARVEST_TIME)
    labels = [label.name for label in descendants(box, pyatspi.ROLE_LABEL)]
    check("任务完成。" in labels, f"the box says {labels!r}")
    press(descendants(box, pyatspi.ROLE_PUSH_BUTTON)[0])
    await_value(lambda: completion_box() is None, "closed completion box")


def has_state(node, state):
    node.clearCache()
    return node.getState().contains(state)


def activate(window):
    """Makes the window the one that gets the keys, as a click into it does:
    without a window manager nothing else gives it the keyboard back after
    its box has closed. The click lands on a label, which does nothing."""
    import pyatspi

    label = descendants(window, pyatspi.ROLE_LABEL)[0]
    extents = label.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2,
                                        extents.y + extents.height // 2, pyatspi.MOUSE_B1C)
    await_value(lambda: has_state(window, pyatspi.STATE_ACTIVE), "active window", 10)


def press_key(keysym):
    import pyatspi

    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def open_with_return(window, page_count, table_node, endpoint, opened):
    """Tab from the page count into the list, as the tab order goes, select
    the second row and press Return."""
    import pyatspi

    activate(window)
    check(page_count.queryComponent().grabFocus(), "the page count took no focus")
    await_value(lambda: has_state(page_count, pyatspi.STATE_FOCUSED), "focus in the page count",
                10)
    press_key(TAB_KEYSYM)
    await_value(lambda: not has_state(page_count, pyatspi.STATE_FOCUSED), "focus after Tab", 10)

    table = table_node.queryTable()
    check(table.nRows >= 2, f"the harvest gave {table.nRows} rows")
    row = 1
    shop_address = table.getAccessibleAt(row, 7).name
    check(shop_address.startswith(endpoint.removeprefix("http://") + "/shop/"),
          f"the row's shop address is {shop_address!r}")
    expected = "http://" + shop_address
    check(table.addRowSelection(row), "the row could not be selected")
    check(table.isRowSelected(row), "the row is not selected")
    check(not os.path.exists(opened), "something was opened before Return")
    press_key(RETURN_KEYSYM)

    def recorded():
        if os.path.exists(opened):
            with open(opened, encoding="utf-8") as record:
                return record.read()
        return None

    check_equal(await_value(recorded, "address opened", 10), f"1\n{expected}\n",
                "what Return opened")


def main():
    with contextlib.ExitStack() as stack:
        folder = stack.enter_context(tempfile.TemporaryDirectory())
        start_display(stack)
        start_accessibility_bus(stack)
        endpoint = start_marketplace(stack, folder)
        bin_folder, opened = stand_in_xdg_open(folder)
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb",
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           PATH=bin_folder + os.pathsep + os.environ["PATH"])
        program = start(stack, [PROJECT1, "--search-endpoint", endpoint], env=environment,
                        cwd=folder)

        import pyatspi

        desktop = pyatspi.Registry.getDesktop(0)
        window = await_value(lambda: program.poll() is None
                             and find_window(desktop, "Velkor-淘宝信息采集"), "window")
        edits, table_node = check_names_and_relations(window)
        harvest_one_page(desktop, window, edits)
        open_with_return(window, edits[2], table_node, endpoint, opened)
        check(program.poll() is None, "the program ended")


if __name__ == "__main__":
    try:
        main()
    except CheckFailed as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    print("passed")
