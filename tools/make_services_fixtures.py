#!/usr/bin/env python3
"""Seeds for the services' fuzz targets: property lists as plistlib writes
them, and small answer files. Run from the repository root."""
import datetime
import os
import plistlib

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "services")

plists = {
    "empty.plist": {},
    "legacy.plist": {
        "slot_1": {"level": 7, "name": "Zoë <&>", "ratio": 0.25, "done": True, "big": 2**63 + 5,
                   "when": datetime.datetime(2020, 5, 17, 8, 30), "blob": b"\x00\x01\xff",
                   "nested": {"list": [1, "two", {"three": 3.5}], "empty": {}}},
        "global_data": "a string",
    },
    "array.plist": [1, -2, 3.0, False, "x", [], {}],
}
answers = {
    "device.lua": 'return { locale = "de_DE", os_version = "10.2" }\n',
    "events.lua": 'return { events = { {at_ms = 300, type = "user_activity", url = "https://game.test/invite/42"},\n'
                  '  {at_ms = 10, type = "open_url", url = "file:///tmp/a%20b"} } }\n',
    "lists.lua": '-- a comment\nlocal d = 20\nreturn { gamekit = { signin = "ui_then_ok", signin_delay_ms = d,\n'
                 '  load_achievements = { {error = "offline"}, {} } }, [1] = "first" }\n',
}

for folder in ("plist", "answers"):
    os.makedirs(os.path.join(root, folder), exist_ok=True)
for name, value in plists.items():
    with open(os.path.join(root, "plist", name), "wb") as f:
        plistlib.dump(value, f)
for name, text in answers.items():
    with open(os.path.join(root, "answers", name), "w") as f:
        f.write(text)
