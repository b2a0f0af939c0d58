#!/usr/bin/env python3
"""A local HTTP server that misbehaves on purpose, for tools/net_faults.sh. Loopback only, standard library only;
it stops by itself after --seconds.

    python3 tools/net_fault_server.py [--port 0] [--seconds 120]

Prints "listening on http://127.0.0.1:PORT" once ready. Paths (a ".png" or ".jpg" variant of each fault serves
the same fault to a picture fetch):
    /ok.txt /ok.png          a good answer
    /hang                    reads the request and never answers
    /drip                    a 200 with 100 kB announced, one byte every 50 ms
    /huge /huge-announced    100 MB, without a length / with it announced
    /garbage                 bytes that are not HTTP at all
    /bad-status              a status line that is not one
    /reset                   closes the connection at once
    /bad-trns.png /bad-text.png /bad-gama.png   49 bytes: a chunk that runs past the end of the data
    /bad.jpg                 a JPEG whose segments run past the end
    /giant.png               a well-formed header declaring 4294967295 x 4294967295 pixels
    /redirect-file /redirect-ftp   redirects to other schemes
    /redirect-no-location    a 302 with no Location
    /redirect-loop           a redirect to itself
"""

import argparse
import socket
import socketserver
import struct
import threading
import time
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, extra=b""):
    rows = b"".join(b"\x00" + b"".join(bytes((x * 50 % 256, y * 70 % 256, 90, 255)) for x in range(width))
                    for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) + extra +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def overrun_png(kind):
    """A good signature and header, then a chunk that declares far more than is there: 49 bytes."""
    head = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0))
    data = head + struct.pack(">I", 0x7FFFFFFF) + kind + b"\x00" * 8
    return data[:49]


BAD_JPEG = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xdb\xff\xff" + b"\x00" * 20
GIANT_PNG = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 0xFFFFFFFF, 0xFFFFFFFF, 8, 6, 0, 0, 0)) +
             chunk(b"IDAT", zlib.compress(b"\x00" * 64)) + chunk(b"IEND", b""))
OK_PNG = png(8, 4)


class Handler(socketserver.BaseRequestHandler):
    def reply(self, status, body, headers=(), length=True):
        head = "HTTP/1.1 %s\r\nConnection: close\r\n" % status
        if length:
            head += "Content-Length: %d\r\n" % len(body)
        for k, v in headers:
            head += "%s: %s\r\n" % (k, v)
        self.request.sendall(head.encode() + b"\r\n" + body)

    def handle(self):
        self.request.settimeout(30)
        data = b""
        try:
            while b"\r\n\r\n" not in data and len(data) < 65536:
                got = self.request.recv(4096)
                if not got:
                    return
                data += got
        except OSError:
            return
        try:
            path = data.split(b" ", 2)[1].decode("latin-1").split("?", 1)[0]
        except IndexError:
            return
        stem = path[:-4] if path.endswith((".png", ".jpg", ".txt")) and not path.startswith("/ok") else path
        port = self.server.server_address[1]
        try:
            self.serve(path, stem, port)
        except OSError:
            pass  # the client gave up, as it should

    def serve(self, path, stem, port):
        if path == "/ok.txt":
            return self.reply("200 OK", b"http://127.0.0.1:%d/ok.png;com.example.game;1\n" % port)
        if path == "/ok.png":
            return self.reply("200 OK", OK_PNG, [("Content-Type", "image/png")])
        if stem == "/hang":
            while not self.server.stopping.is_set():
                try:
                    if not self.request.recv(1):
                        return
                except socket.timeout:
                    continue
            return
        if stem == "/drip":
            self.request.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")
            for _ in range(100000):
                if self.server.stopping.is_set():
                    return
                self.request.sendall(b"\x89")
                time.sleep(0.05)
            return
        if stem in ("/huge", "/huge-announced"):
            size = 100 * 1024 * 1024
            head = "HTTP/1.1 200 OK\r\nConnection: close\r\n"
            if stem == "/huge-announced":
                head += "Content-Length: %d\r\n" % size
            self.request.sendall(head.encode() + b"\r\n")
            block = b"\x89PNG" * 16384
            for _ in range(size // len(block)):
                self.request.sendall(block)
            return
        if stem == "/garbage":
            return self.request.sendall(bytes(range(256)) * 8)
        if stem == "/bad-status":
            return self.request.sendall(b"HTTP/1.1 abc banana\r\n\r\nhello")
        if stem == "/reset":
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return
        if path in ("/bad-trns.png", "/bad-text.png", "/bad-gama.png"):
            kind = {"trns": b"tRNS", "text": b"tEXt", "gama": b"gAMA"}[path[5:9]]
            return self.reply("200 OK", overrun_png(kind), [("Content-Type", "image/png")])
        if path == "/bad.jpg":
            return self.reply("200 OK", BAD_JPEG, [("Content-Type", "image/jpeg")])
        if path == "/giant.png":
            return self.reply("200 OK", GIANT_PNG, [("Content-Type", "image/png")])
        if stem == "/redirect-file":
            return self.reply("302 Found", b"", [("Location", "file:///etc/passwd")])
        if stem == "/redirect-ftp":
            return self.reply("301 Moved", b"", [("Location", "ftp://127.0.0.1/list.txt")])
        if stem == "/redirect-no-location":
            return self.reply("302 Found", b"moved somewhere")
        if stem == "/redirect-loop":
            return self.reply("302 Found", b"", [("Location", "http://127.0.0.1:%d%s" % (port, path))])
        return self.reply("404 Not Found", b"no such fault\n")


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--seconds", type=float, default=120)
    args = parser.parse_args()
    server = Server(("127.0.0.1", args.port), Handler)
    server.stopping = threading.Event()
    print("listening on http://127.0.0.1:%d" % server.server_address[1], flush=True)
    timer = threading.Timer(args.seconds, lambda: (server.stopping.set(), server.shutdown()))
    timer.daemon = True
    timer.start()
    server.serve_forever(poll_interval=0.2)
    server.server_close()


if __name__ == "__main__":
    main()
