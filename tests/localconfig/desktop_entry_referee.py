#!/usr/bin/env python3
"""Reads an autostart entry as a desktop environment does (GLib's key file
and argument parser) and prints the program of its Exec line."""
import sys

from gi.repository import GLib

data = open(sys.argv[1], encoding='utf-8').read()
keys = GLib.KeyFile()
keys.load_from_data(data, len(data.encode('utf-8')), GLib.KeyFileFlags.NONE)
ok, argv = GLib.shell_parse_argv(keys.get_string('Desktop Entry', 'Exec'))
sys.stdout.write(argv[0] if ok and len(argv) == 1 else '<not one argument>')
