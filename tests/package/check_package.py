#!/usr/bin/env python3
"""Checks the install package as the file manager and a user meet it: the
two plug-in files and the two renderer programs for the right machines, stripped of symbols and debug
sections, the install descriptor's keys, and the user readme.

Usage: check_package.py dist/ VERSION-file; exit status 1 on any problem.
"""
import configparser
import io
import os
import struct
import sys
import zipfile

MACHINES = {'dorpane.wlx': 0x14C, 'dorpane.wlx64': 0x8664,  # i386, x86-64
            'dorpane-render32.exe': 0x14C, 'dorpane-render64.exe': 0x8664}


def machine_of(data):
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    if data[pe:pe + 4] != b'PE\0\0':
        return None
    return struct.unpack_from('<H', data, pe + 4)[0]


def debug_leftovers(data):
    """Debug sections and the COFF symbol table of a PE file, by name."""
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    sections, _, symbols, symbol_count, optional_size = struct.unpack_from('<HIIIH', data, pe + 6)
    strings = symbols + 18 * symbol_count
    table = pe + 24 + optional_size
    found = []
    for i in range(sections):
        name = data[table + 40 * i:table + 40 * i + 8].rstrip(b'\0').decode('latin-1')
        if name.startswith('/') and symbols:  # a long name, kept in the string table
            start = strings + int(name[1:])
            name = data[start:data.index(b'\0', start)].decode('latin-1')
        if name.startswith(('.debug', '.zdebug', '.stab')):
            found.append(name)
    if symbols:
        found.append(f'a symbol table of {symbol_count} symbols')
    return found


def problems(zip_path):
    archive = zipfile.ZipFile(zip_path)
    names = sorted(archive.namelist())
    expected = sorted(list(MACHINES) + ['pluginst.inf', 'readme.txt'])
    if names != expected:
        yield f'contents {names}, expected {expected}'
        return
    for name, machine in MACHINES.items():
        data = archive.read(name)
        if machine_of(data) != machine:
            yield f'{name}: machine {machine_of(data)!r}, expected {machine:#x}'
        leftovers = debug_leftovers(data)
        if leftovers:
            yield f'{name} is not stripped: {", ".join(leftovers[:5])}'
        if data != open(os.path.join(os.path.dirname(zip_path), name), 'rb').read():
            yield f'{name} differs from the built file beside the package'

    inf = configparser.ConfigParser()
    inf.read_string(archive.read('pluginst.inf').decode('ascii'))
    if not inf.has_section('plugininstall'):
        yield 'pluginst.inf has no [plugininstall] section'
        return
    keys = inf['plugininstall']
    for key, value in {'type': 'wlx', 'file': 'dorpane.wlx', 'defaultdir': 'dorpane'}.items():
        if keys.get(key) != value:
            yield f'pluginst.inf: {key}={keys.get(key)!r}, expected {value!r}'
    description = keys.get('description', '')
    if not description or '\n' in description:
        yield f'pluginst.inf: description must be one non-empty line, is {description!r}'

    readme = archive.read('readme.txt').decode('utf-8')
    for needed in ('SVG unavailable', 'dorpane-render64.exe', 'task manager', 'F ', 'B ', 'wheel', 'Toolbar', 'Page Up', 'checkerboard',
                   'lunasvg', 'plutovg', 'harfbuzz', 'zlib',
                   'Permission is hereby granted'):
        if needed not in readme:
            yield f'readme.txt does not mention {needed!r}'


def main():
    dist, version_file = sys.argv[1], sys.argv[2]
    version = open(version_file).read().strip()
    zip_path = os.path.join(dist, f'dorpane-{version}.zip')
    if not os.path.exists(zip_path):
        print(f'{zip_path} missing: run ./build.sh')
        return 1
    found = list(problems(zip_path))
    for problem in found:
        print(problem)
    print(f'{zip_path}: {"ok" if not found else f"{len(found)} problems"}')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
