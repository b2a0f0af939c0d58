#!/usr/bin/env python3
"""A local stand-in for the maker's cross-promotion service, for playing the game on this machine.

It answers the banner's list address (promo.bannerServerURL in content/settings.json, by default
http://127.0.0.1:8642/{0}/{1}.txt) with a list of games, one "picture;package;ios id" line each, and serves
each game's banner picture as a PNG drawn here. Standard library only.

    python3 tools/promo_server.py [--port 8642] [--host 127.0.0.1] [--list FILE]

--list serves a list file of your own instead (its lines as written; "{base}" in them becomes this server's
address, so pictures can point back here). Other paths a test may want:
    /bad/<anything>.txt     a list with a malformed line (no banner)
    /slow/<anything>.txt    a list that trickles in one byte a second (the game gives up: no banner)
    /moved/<anything>.txt   a redirect to another host (refused: no banner)
"""

import argparse
import http.server
import math
import struct
import time
import zlib

# name, package, iOS id, two colours of the picture.
GAMES = [
    ("skyrunner", "com.orbolune.skyrunner", "1400000001", (40, 120, 210), (250, 200, 60)),
    ("wolfpack", "com.orbolune.wolfpack", "1400000002", (60, 70, 90), (220, 80, 60)),
    ("reefdiver", "com.orbolune.reefdiver", "", (20, 150, 160), (240, 240, 200)),
    ("vantrel", "com.orbolune.vantrelsimulator", "1400000003", (120, 60, 160), (255, 215, 0)),
]
WIDTH, HEIGHT = 640, 100


def banner_png(top, accent, seed):
    """A banner of two colours: a gradient ground, a sun disc and a band of hills, as PNG bytes."""
    rows = bytearray()
    for y in range(HEIGHT):
        rows.append(0)
        v = y / (HEIGHT - 1)
        for x in range(WIDTH):
            u = x / (WIDTH - 1)
            r, g, b = (int(c * (1.0 - 0.5 * v)) for c in top)
            # the disc
            if (u * WIDTH - 90) ** 2 + (y - 50) ** 2 < 34 ** 2:
                r, g, b = accent
            # the hills
            if v > 0.72 - 0.12 * math.sin(u * 9 + seed):
                r, g, b = (int(c * 0.55) for c in accent)
            rows += bytes((r, g, b, 255))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) +
            chunk(b"IEND", b""))


class Handler(http.server.BaseHTTPRequestHandler):
    list_file = None
    pictures = {}

    def base(self):
        host, port = self.server.server_address[:2]
        return "http://%s:%d" % (host, port)

    def send(self, status, body, kind="text/plain; charset=utf-8", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path.startswith("/banners/") and path.endswith(".png"):
            picture = self.pictures.get(path[len("/banners/"):-4])
            return self.send(200, picture, "image/png") if picture else self.send(404, b"no such banner\n")
        if not path.endswith(".txt"):
            return self.send(404, b"no such path\n")
        if path.startswith("/bad/"):
            return self.send(200, b"%s/banners/skyrunner.png;com.orbolune.skyrunner\nno-package-here\n" %
                             self.base().encode())
        if path.startswith("/moved/"):
            return self.send(302, b"", headers=[("Location", "http://example.invalid/list.txt")])
        if path.startswith("/slow/"):
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            for _ in range(1000):
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(1)
            return
        if self.list_file:
            with open(self.list_file, encoding="utf-8") as f:
                text = f.read().replace("{base}", self.base())
        else:
            text = "".join("%s/banners/%s.png;%s;%s\r\n" % (self.base(), name, package, ios)
                           for name, package, ios, _, _ in GAMES)
        self.send(200, text.encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8642)
    parser.add_argument("--list", help="serve this list file instead of the built-in one")
    args = parser.parse_args()
    Handler.list_file = args.list
    Handler.pictures = {name: banner_png(top, accent, i) for i, (name, _, _, top, accent) in enumerate(GAMES)}
    server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    print("cross-promotion lists on http://%s:%d/<maker>/<platform>.txt" % (args.host, args.port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
