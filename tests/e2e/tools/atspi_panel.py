#!/usr/bin/env python3
"""Reads a running application's accessible tree over the AT-SPI bus, as a
screen reader does.

  atspi_panel.py dump APP       one line per object: role|name|description|value|states
  atspi_panel.py press APP NAME the named button's press action

APP is the application's name on the bus. Exits 1 when it is not there (yet)."""
import sys

import pyatspi


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def value_of(node):
    try:
        return "%g" % node.queryValue().currentValue
    except NotImplementedError:
        return ""


def states_of(node):
    s = node.getState()
    return ",".join(n for n, st in (("showing", pyatspi.STATE_SHOWING), ("focusable", pyatspi.STATE_FOCUSABLE))
                    if s.contains(st))


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    app = application(sys.argv[2])
    if app is None:
        print("no application %r on the bus" % sys.argv[2], file=sys.stderr)
        return 1
    if sys.argv[1] == "dump":
        for node in walk(app):
            fields = [node.getRoleName(), node.name, node.description, value_of(node), states_of(node)]
            print("|".join(f.replace("\n", " ") for f in fields))
        return 0
    if sys.argv[1] == "press" and len(sys.argv) == 4:
        for node in walk(app):
            if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == sys.argv[3]:
                action = node.queryAction()
                for i in range(action.nActions):
                    if action.getName(i) == "Press":
                        return 0 if action.doAction(i) else 1
                print("%r has no press action" % sys.argv[3], file=sys.stderr)
                return 1
        print("no button %r" % sys.argv[3], file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
