#!/usr/bin/env python3
"""Prints the AT-SPI tree of one application as a screen reader sees it, as JSON on stdout.

    atspi_tree.py NAME

Waits up to 20 s for an application called NAME on the accessibility bus that the session bus in
the environment names, then writes one object per node, depth first: its depth, role (see
ROLES), name, description, whether it is showing, for a node with the Value interface its
current, minimum and maximum value, and for one with the Text interface its text. Exits 2 when
the application does not appear, 3 when the AT-SPI introspection data (gir1.2-atspi-2.0 with
python3-gi) is missing.
"""

import json
import sys
import time

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
except (ImportError, ValueError) as missing:
    print(f"no AT-SPI client library: {missing}", file=sys.stderr)
    sys.exit(3)


# A node's role is told by its Atspi.Role value, under the name of the Atspi.Role member the
# suite knows it by: AT-SPI's own names for the roles change between versions (at-spi2-core
# 2.56 calls a push button "button"), the values do not. Any other role keeps AT-SPI's name.
ROLES = {
    int(getattr(Atspi.Role, member)): member.lower().replace("_", " ")
    for member in ("APPLICATION", "FRAME", "DIALOG", "FILLER", "PANEL", "SCROLL_PANE",
                   "VIEWPORT", "PUSH_BUTTON", "CHECK_BOX", "SPIN_BUTTON", "SLIDER",
                   "SCROLL_BAR", "TEXT", "IMAGE", "CHART", "LABEL")
}


def role_of(accessible):
    role = accessible.get_role()
    return ROLES.get(int(role), Atspi.role_get_name(role))


def application(name, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                return app
        time.sleep(0.2)
    return None


def node(accessible, depth):
    states = accessible.get_state_set()
    entry = {
        "depth": depth,
        "role": role_of(accessible),
        "name": accessible.get_name() or "",
        "description": accessible.get_description() or "",
        "showing": states.contains(Atspi.StateType.SHOWING),
    }
    interfaces = accessible.get_interfaces()
    if "Value" in interfaces:
        entry["value"] = [
            Atspi.Value.get_current_value(accessible),
            Atspi.Value.get_minimum_value(accessible),
            Atspi.Value.get_maximum_value(accessible),
        ]
    if "Text" in interfaces:
        entry["text"] = Atspi.Text.get_text(accessible, 0, -1) or ""
    return entry


def walk(accessible, depth, out):
    out.append(node(accessible, depth))
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    # Never wait on an application that stopped answering beyond a few seconds per call.
    Atspi.set_timeout(5000, 10000)
    app = application(sys.argv[1])
    if app is None:
        names = [
            Atspi.get_desktop(0).get_child_at_index(i).get_name()
            for i in range(Atspi.get_desktop(0).get_child_count())
        ]
        print(f"no application called {sys.argv[1]!r} on the bus; there are {names}",
              file=sys.stderr)
        sys.exit(2)
    out = []
    walk(app, 0, out)
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
