#!/usr/bin/python3
"""Prints the editor's accessibility tree as an AT-SPI client (a screen reader)
reads it: one line per object, indented by depth, with its role and its name,
and the value of text boxes in brackets. Only what is on screen is listed
(--all lists hidden objects too); the rows of lists are counted, not listed.

It prints the main window with the "Trainer Data" panel, presses the panel
switch through AT-SPI and prints the "Pokémon Data" panel, then opens and
prints the About box and the two relocation dialogs. Each print ends with the
names the editor promises on that view that the client did not find.
Run by scripts/a11y-tree.sh, inside a D-Bus session with the editor running.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

SHOW_ALL = "--all" in sys.argv

# Names a client must find, per view.
EXPECTED = {
    "Trainer Data": ["Trainers", "Trainer index", "Search trainers", "Language flag", "ID #",
                     "Name", "M", "F", "Choose an action", "OK", "Trainer sprite", "Sprite",
                     "Music", "Unknown", "Prize Money", "Trainer Class", "Class name",
                     "Money Rate", "Item 1", "Item 2", "Item 3", "Item 4", "-> Pokémon Data",
                     "Reload", "Save"],
    "Pokémon Data": ["Trainers", "Trainer index", "Search trainers", "Species", "Level",
                     "Held Item", "AI Value", "Item / Attacks", "Attack 1", "Attack 2",
                     "Attack 3", "Attack 4", "Shown member", "Pokémon Amount", "Party slot",
                     "Dual Battle", "Offset", "Repoint", "<- Trainer Data", "Reload", "Save"],
    "About": ["OK", "Web"],
    "Repoint": ["Old Offset", "New Offset", "Fill Byte", "Needed Bytes", "Suggested"],
    "Edit Trainer Amount": ["Old Amount", "New Amount"],
}

LISTS = {Atspi.Role.LIST, Atspi.Role.TABLE, Atspi.Role.TREE, Atspi.Role.TREE_TABLE}


def wait_for(what, find, seconds=20.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    sys.exit(f"a11y-tree: {what} did not appear over AT-SPI")


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def children(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child


def value_of(node):
    if node.get_role() not in (Atspi.Role.TEXT, Atspi.Role.ENTRY):
        return None
    if "Text" not in node.get_interfaces():
        return None
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def dump(node, names, depth=0):
    if not SHOW_ALL and depth > 0 and not showing(node):
        return
    role, name = node.get_role_name(), node.get_name()
    names.add(name)
    line = f"{'  ' * depth}{role} \"{name}\""
    value = value_of(node)
    if value is not None:
        line += f" [{value}]"
    if node.get_role() in LISTS and node.get_child_count() > 0:
        line += f" ({node.get_child_count()} rows)"
        print(line)
        return
    print(line)
    for child in children(node):
        dump(child, names, depth + 1)


def show(title, window, view):
    print(f"==== {title}")
    names = set()
    dump(window, names)
    missing = [n for n in EXPECTED[view] if n not in names]
    print(f"---- {view}: " + (f"MISSING {missing}" if missing else
                              f"all {len(EXPECTED[view])} expected names read"))
    print()
    return not missing


def find(node, role, name, only_showing=True):
    """The first object below `node` with this role and a name matching `name`."""
    if (node.get_role() == role and name(node.get_name())
            and (not only_showing or showing(node))):
        return node
    if node.get_role() in LISTS:
        return None
    for child in children(node):
        found = find(child, role, name, only_showing)
        if found:
            return found
    return None


def press(node):
    """Runs the object's press action. A command that opens a modal window
    answers only once that window closes: the call then stops waiting after
    libatspi's timeout, while the window is already open."""
    try:
        Atspi.Action.do_action(node, 0)  # a Qt button's or menu item's first action: press
    except GLib.Error as error:
        if "reply" not in str(error):
            raise


def app_windows(app):
    return [w for w in children(app) if showing(w)]


def main():
    desktop = Atspi.get_desktop(0)
    app = wait_for("the editor", lambda: next(
        (a for a in children(desktop) if a.get_name().lower() == "tolvane" and app_windows(a)), None))
    main_window = app_windows(app)[0]
    wait_for("the trainer list", lambda: find(main_window, Atspi.Role.LIST,
                                              lambda n: n == "Trainers"))
    ok = show("main window, \"Trainer Data\" shown", main_window, "Trainer Data")

    switch = find(main_window, Atspi.Role.PUSH_BUTTON, lambda n: n.startswith("->"))
    press(switch)
    wait_for("the \"Pokémon Data\" panel", lambda: find(
        main_window, Atspi.Role.PANEL, lambda n: n == "Pokémon Data"))
    ok &= show("main window, \"Pokémon Data\" shown", main_window, "Pokémon Data")

    # Each dialog: open it as a user would, print it, close it.
    def dialog(title, opener, view, closer):
        before = set(app_windows(app))
        press(opener)
        window = wait_for(f"the {title} window", lambda: next(
            (w for w in app_windows(app) if w not in before), None))
        good = show(f"{title} window", window, view)
        close = find(window, Atspi.Role.PUSH_BUTTON, lambda n: n == closer)
        if close:
            press(close)
            wait_for(f"the {title} window to close", lambda: window not in app_windows(app))
        return good

    about = find(main_window, Atspi.Role.MENU_ITEM, lambda n: n == "About", only_showing=False)
    ok &= dialog("About", about, "About", "OK")
    repoint = find(main_window, Atspi.Role.PUSH_BUTTON, lambda n: n == "Repoint")
    ok &= dialog("Repoint", repoint, "Repoint", "Cancel")
    amount = find(main_window, Atspi.Role.MENU_ITEM, lambda n: n == "Edit Trainer Amount",
                  only_showing=False)
    ok &= dialog("Edit Trainer Amount", amount, "Edit Trainer Amount", "Cancel")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
