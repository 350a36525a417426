#!/usr/bin/env python3
"""Checks a built plug-in file as the host and Windows see it, from its PE
headers alone: the export table (nine plain names at ordinals 1 to 9 in
alphabetical order), the import table (system DLLs only) and the resources
(the two hand cursors, the manifest, no version resource). A renderer
program (.exe) must import only kernel32 and the C runtime, export nothing
and run without a console.

Usage: check_pe.py dorpane.wlx64 [dorpane.wlx dorpane-render64.exe ...];
exit status 1 on any problem, each one printed.
"""
import struct
import sys

EXPORTS = sorted([
    'ListLoad', 'ListLoadW', 'ListLoadNext', 'ListLoadNextW', 'ListCloseWindow',
    'ListGetDetectString', 'ListSendCommand', 'ListSetDefaultParams', 'ListGetPreviewBitmapW',
])
# bcrypt.dll: the SHA-256 that keys the files a renderer refused (present
# on every Windows since Vista, and in Wine).
ALLOWED_IMPORTS = {'kernel32.dll', 'user32.dll', 'gdi32.dll', 'msvcrt.dll', 'bcrypt.dll'}
RENDERER_IMPORTS = {'kernel32.dll', 'msvcrt.dll'}
SUBSYSTEM_GUI = 2
RT_CURSOR, RT_GROUP_CURSOR, RT_VERSION, RT_MANIFEST = 1, 12, 16, 24
CURSORS = (101, 102)
HOT_SPOT = (11, 12)


class Image:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from('<I', data, 0x3C)[0]
        if data[pe:pe + 4] != b'PE\0\0':
            raise ValueError('not a PE file')
        machine, sections, _, _, _, optional_size, _ = struct.unpack_from('<HHIIIHH', data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from('<H', data, optional)[0]
        self.bits = 64 if magic == 0x20B else 32
        self.subsystem = struct.unpack_from('<H', data, optional + 68)[0]
        self.machine = machine
        directories = optional + (112 if self.bits == 64 else 96)
        self.directories = [struct.unpack_from('<II', data, directories + 8 * i) for i in range(16)]
        table = optional + optional_size
        self.sections = []
        for i in range(sections):
            _, virtual_size, address, raw_size, raw_offset = struct.unpack_from('<8sIIII', data, table + 40 * i)
            self.sections.append((address, max(virtual_size, raw_size), raw_offset))

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError('RVA %#x outside every section' % rva)

    def u16(self, rva):
        return struct.unpack_from('<H', self.data, self.offset(rva))[0]

    def u32(self, rva):
        return struct.unpack_from('<I', self.data, self.offset(rva))[0]

    def string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b'\0', start)].decode('ascii')

    def exports(self):
        """{name: ordinal}"""
        rva = self.directories[0][0]
        if rva == 0:
            return {}
        base, _, names, _, name_table, ordinal_table = struct.unpack_from('<IIIIII', self.data, self.offset(rva) + 16)
        return {self.string(self.u32(name_table + 4 * i)): base + self.u16(ordinal_table + 2 * i)
                for i in range(names)}

    def imports(self):
        rva, found = self.directories[1][0], []
        while True:
            name = self.u32(rva + 12)
            if name == 0:
                return found
            found.append(self.string(name))
            rva += 20

    def resources(self):
        """{(type, id): bytes} for the first language of each entry."""
        root = self.directories[2][0]
        found = {}

        def entries(directory):
            named, numbered = struct.unpack_from('<HH', self.data, self.offset(directory) + 12)
            for i in range(named + numbered):
                ident, target = struct.unpack_from('<II', self.data, self.offset(directory) + 16 + 8 * i)
                yield ident, root + (target & 0x7FFFFFFF), bool(target & 0x80000000)

        for kind, names, _ in entries(root):
            for ident, languages, _ in entries(names):
                _, leaf, _ = next(entries(languages))
                data_rva, size = struct.unpack_from('<II', self.data, self.offset(leaf))
                start = self.offset(data_rva)
                found[(kind, ident)] = self.data[start:start + size]
        return found


def check_renderer(path, image):
    problems = []
    imports = image.imports()
    strangers = [dll for dll in imports if dll.lower() not in RENDERER_IMPORTS]
    if strangers:
        problems.append('imports beyond kernel32 and the C runtime: %s' % strangers)
    if image.exports():
        problems.append('exports %s' % sorted(image.exports()))
    if image.subsystem != SUBSYSTEM_GUI:
        problems.append('subsystem %d, not the GUI one (a console would open)' % image.subsystem)
    print('%s: %d-bit, imports %s, subsystem %d' % (path, image.bits, ' '.join(imports),
                                                   image.subsystem))
    for problem in problems:
        print('%s: %s' % (path, problem))
    return not problems


def check(path):
    problems = []
    image = Image(open(path, 'rb').read())
    if path.lower().endswith('.exe'):
        return check_renderer(path, image)

    exports = image.exports()
    if sorted(exports) != EXPORTS:
        problems.append('exported names %s' % sorted(exports))
    for ordinal, name in enumerate(EXPORTS, 1):
        if exports.get(name) != ordinal:
            problems.append('%s at ordinal %s, not %d' % (name, exports.get(name), ordinal))

    imports = image.imports()
    strangers = [dll for dll in imports if dll.lower() not in ALLOWED_IMPORTS]
    if strangers:
        problems.append('imports beyond the system DLLs: %s' % strangers)

    resources = image.resources()
    if any(kind == RT_VERSION for kind, _ in resources):
        problems.append('a version resource is present')
    for cursor in CURSORS:
        group = resources.get((RT_GROUP_CURSOR, cursor))
        if group is None:
            problems.append('cursor %d missing' % cursor)
            continue
        _, kind, count = struct.unpack_from('<HHH', group, 0)
        if kind != 2 or count != 1:
            problems.append('cursor %d: group of type %d with %d images' % (cursor, kind, count))
            continue
        # windres leaves the group's bit count at 1 (a .cur directory has the
        # hot spot in that slot): the depth is read from the image itself.
        width, height, _, _, _, image_id = struct.unpack_from('<HHHHIH', group, 6)
        if (width, height) != (32, 64):
            problems.append('cursor %d: group entry %dx%d (height doubled)' % (cursor, width, height))
        image_data = resources.get((RT_CURSOR, image_id), b'')
        if len(image_data) < 4 + 40 + 32 * 32 * 4:
            problems.append('cursor %d: image %d missing or short' % (cursor, image_id))
            continue
        _, bitmap_width, bitmap_height, _, bit_count = struct.unpack_from('<IiiHH', image_data, 4)
        if (bitmap_width, bitmap_height, bit_count) != (32, 64, 32):
            problems.append('cursor %d: image %dx%d (height doubled), %d bpp' % (
                cursor, bitmap_width, bitmap_height, bit_count))
        hot_spot = struct.unpack_from('<HH', image_data, 0)
        if hot_spot != HOT_SPOT:
            problems.append('cursor %d: hot spot %s' % (cursor, hot_spot))
        alphas = set(image_data[4 + 40 + 3:4 + 40 + 32 * 32 * 4:4])
        if not {0, 255} <= alphas or len(alphas) < 3:
            problems.append('cursor %d: no real alpha channel (%d alpha values)' % (cursor, len(alphas)))
    manifests = [data for (kind, _), data in resources.items() if kind == RT_MANIFEST]
    if len(manifests) != 1:
        problems.append('%d manifests' % len(manifests))
    else:
        text = manifests[0].decode('utf-8')
        for needed in ('level="asInvoker"', 'uiAccess="false"'):
            if needed not in text:
                problems.append('manifest lacks %s' % needed)

    print('%s: %d-bit, exports %s, imports %s, resources %s' % (
        path, image.bits, ' '.join('%s@%d' % (n, exports[n]) for n in sorted(exports, key=exports.get)),
        ' '.join(imports), ' '.join('%d/%d' % key for key in sorted(resources))))
    for problem in problems:
        print('%s: %s' % (path, problem))
    return not problems


def main():
    results = [check(path) for path in sys.argv[1:]]
    sys.exit(0 if results and all(results) else 1)


if __name__ == '__main__':
    main()
