#!/usr/bin/python3
# Writes the small seed corpora of the fuzz targets (run once by hand; the seeds are committed).
# Pages are drawn small, in the image layout fuzz_algorithm decodes: entry, width, height (16-bit
# little-endian), type code, parameter, pixels.
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


class Page:
    """A small page drawn with plain Python, so that the script needs no imaging module."""

    def __init__(self, w, h, channels):
        self.w, self.h, self.c = w, h, channels
        self.pixels = bytearray([255]) * (w * h * channels)

    def set(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            at = (y * self.w + x) * self.c
            self.pixels[at:at + self.c] = bytes(colour[:self.c])

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set(x, y, colour)

    def disc(self, cx, cy, r, colour, ring=0):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r and (ring == 0 or d >= (r - ring) ** 2):
                    self.set(x, y, colour)


def text_page(w, h, colour=False, slope=0.0, border=0, stamp=False, holes=False):
    page = Page(w, h, 3 if colour else 1)
    ink = (30, 30, 30)
    for y in range(12, h - 10, 9):
        x = 10
        while x < w - 20:
            word = 6 + (x * 7 + y) % 14
            dy = int(slope * x)
            page.rect(x, y + dy, min(x + word, w - 10), y + dy + 4, ink)
            x += word + 4
    if stamp:
        page.disc(w * 2 // 3, h * 2 // 3, min(w, h) // 6, (40, 40, 220), ring=3)
    if holes:
        for y in (h // 4, h * 3 // 4):
            page.disc(6, y, 4, (0, 0, 0))
    if border:
        page.rect(0, 0, w, border, (0, 0, 0))
        page.rect(0, 0, border, h, (0, 0, 0))
    return page


def image_seed(entry, page, parameter=0):
    code = 1 if page.c == 3 else 0
    return struct.pack('<BHHBB', entry, page.w, page.h, code, parameter) + bytes(page.pixels)


pages = {
    'text': text_page(160, 120),
    'skewed': text_page(160, 120, slope=0.07),
    'border': text_page(150, 110, border=12),
    'stamp': text_page(100, 80, colour=True, stamp=True),
    'holes': text_page(140, 100, holes=True),
}
for entry in range(18):
    name, page = list(pages.items())[entry % len(pages)]
    write('fuzz_algorithm', '%02d-%s' % (entry, name), image_seed(entry, page, parameter=2 * entry))
write('fuzz_algorithm', 'tiny-16bit', struct.pack('<BHHBB', 2, 4, 3, 5 << 3, 0) + bytes(range(24)))

write('fuzz_cloud_json', 'envelope', b'{"result": false, "httpStatus": 404, "context": "\xe6\x96\x87\xe4\xbb\xb6\xe4\xb8\x8d\xe5\xad\x98\xe5\x9c\xa8"}')
write('fuzz_cloud_json', 'item', b'{"id": "17", "name": "a.txt", "md5": "900150983cd24fb0d6963f7d28e17f72", "url": "", '
      b'"fileType": "file", "parentId": "-1", "length": 3, "updateTime": 1700000000123, "isLock": "n"}')
write('fuzz_cloud_json', 'tree', b'{"id": "-1", "name": "", "fileType": "folder", "isLock": "n", "childs": ['
      b'{"id": "2", "name": "docs", "fileType": "folder", "parentId": "-1", "isLock": "n", "childs": ['
      b'{"id": "3", "name": "b.pdf", "fileType": "file", "parentId": "2", "length": 10, "isLock": "y"}]}]}')
write('fuzz_cloud_json', 'account', b'{"accountId": "1", "username": "alice", "realname": "Alice", "password": "", '
      b'"totalCap": "1048576", "usedCap": "  -12abc"}')

write('fuzz_crashreport_input', 'words', b'\x00/SoftName:Archive Studio\x00/DmpPath:/tmp/x y.dmp\x00/ExFilePath:"/tmp/a.log$/tmp/b.log"')
write('fuzz_crashreport_input', 'raw', b'\x00/CommandLine:"--open \'a b.tif\'" /SoftPath:"/opt/as/bin/as"')
with open(os.path.join(here, '..', 'crashreport', 'config', 'SendYUNPAN.xml'), 'rb') as f:
    write('fuzz_crashreport_input', 'config', b'\x01' + f.read())

write('fuzz_pageclean_input', 'analyse', b'\x00analyse\x00--json\x00-\x00--only\x00skew,border\x00--jobs\x002\x00pages')
write('fuzz_pageclean_input', 'clean', b'\x00clean\x00--out\x00o\x00--format\x00png\x00--shard\x002/3\x00@list.txt')
write('fuzz_pageclean_input', 'manifest', b'\x01# pages\n\npages\nb.tif\npages/sub/a.png\nmissing.png\n@list.txt\n')

token = b'Authorization: Bearer {token}\r\n'
write('fuzz_yundrive_request', 'get-root', b'GET /openapi/storage/storageService/getTree/-1\r\n' + token + b'\r\n')
write('fuzz_yundrive_request', 'create-folder', b'PUT /openapi/storage/storageService/create/-1\r\n' + token +
      b'x-openapi-type: folder\r\nx-openapi-name: docs\r\nx-openapi-islock: n\r\nx-openapi-force: n\r\n\r\n')
write('fuzz_yundrive_request', 'upload', b'PUT /openapi/storage/storageService/create/-1\r\n' + token +
      b'x-openapi-type: file\r\nx-openapi-name: a.txt\r\nx-openapi-islock: n\r\nx-openapi-force: y\r\n'
      b'Content-Length: 3\r\n\r\nabc')
write('fuzz_yundrive_request', 'by-path', b'GET /openapi/storage/storageService/getByPath\r\n' + token +
      b'x-openapi-path: %5Cdocs%5Ca.txt\r\n\r\n')
write('fuzz_yundrive_request', 'capacity', b'GET /openapi/storage/storageService/checkEnoughCapacity\r\n' + token +
      b'x-openapi-type: file\r\nx-openapi-size: 1000\r\n\r\n')
write('fuzz_yundrive_request', 'rename', b'PUT /openapi/storage/storageService/rename/2\r\n' + token +
      b'x-openapi-type: folder\r\nx-openapi-name: %E6%96%87\r\n\r\n')
write('fuzz_yundrive_request', 'delete', b'DELETE /openapi/storage/storageService/delete/2\r\n' + token +
      b'x-openapi-type: folder\r\nx-openapi-force: y\r\n\r\n')
write('fuzz_yundrive_request', 'user', b'GET /openapi/account/userService\r\n' + token + b'\r\n')
write('fuzz_yundrive_request', 'login', b'POST /openapi/account/login\r\nx-openapi-username: alice\r\n'
      b'x-openapi-password: AAAA\r\n\r\n')
write('fuzz_yundrive_request', 'download', b'GET /openapi/storage/download/abc.def\r\n\r\n')
