#!/usr/bin/env python3
"""A misbehaving model server on loopback for scripts/bench-model-server.sh.

model-server-stub.py MODE PORT_FILE LOG_FILE
  flood       chat answers: valid 64-character events, as fast as the client takes them
  fail500     chat answers: a whole event stream, end marker included, under status 500
  drip-models the model list: one byte a second
  drip-chat   chat answers: valid events, one byte a second
  endless-header     chat answers: a header line that never ends, as fast as the client takes it
  endless-chunk-size chat answers: chunked, with a chunk-size line that never ends
  long-answer streamed chat answers: 2 MiB of words without a line break in 4 KiB events,
              as fast as the client takes them, each begun by its number; other chat
              answers: status 500
Writes the port it listens on to PORT_FILE, and to LOG_FILE a line for every request
("request METHOD PATH"), one when a chat answer starts ("chat started") and one when it
ends ("chat bytes=N").
"""
import json
import socket
import socketserver
import sys
import time

mode, port_file, log_file = sys.argv[1], sys.argv[2], sys.argv[3]
MODEL_LIST = json.dumps({"object": "list", "data": [{"id": "test-model", "object": "model"}]}).encode()


def event(text):
    chunk = {"object": "chat.completion.chunk", "choices": [{"index": 0, "delta": {"content": text}}]}
    return b"data: " + json.dumps(chunk, separators=(",", ":")).encode() + b"\n\n"


def log(line):
    with open(log_file, "a") as out:
        out.write(line + "\n")


class Handler(socketserver.BaseRequestHandler):
    answers = 0  # streamed long answers so far

    def read_request(self):
        data = b""
        while b"\r\n\r\n" not in data:
            more = self.request.recv(65536)
            if not more:
                return None, None
            data += more
        head, body = data.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        length = 0
        for line in lines[1:]:
            name, _, value = line.partition(":")
            if name.strip().lower() == "content-length":
                length = int(value.strip())
        while len(body) < length:
            more = self.request.recv(65536)
            if not more:
                break
            body += more
        method, path = lines[0].split(" ")[:2]
        log(f"request {method} {path}")
        return path, body

    def send_head(self, status, content_type, rest=b"\r\n"):
        """The status line and the usual fields, then REST (by default the header's end)."""
        reason = {200: "OK", 500: "Internal Server Error"}.get(status, "Status")
        self.request.sendall(f"HTTP/1.1 {status} {reason}\r\nContent-Type: {content_type}\r\n"
                             f"Connection: close\r\n".encode() + rest)

    def send_endlessly(self, block):
        """Sends the block again and again until the client goes; returns the bytes sent."""
        sent = 0
        try:
            while True:
                self.request.sendall(block)
                sent += len(block)
        except OSError:
            pass
        return sent

    def handle(self):
        path, body = self.read_request()
        if path is None:
            return
        try:
            if path.endswith("/models"):
                self.send_head(200, "application/json")
                if mode == "drip-models":
                    for byte in MODEL_LIST:
                        self.request.sendall(bytes([byte]))
                        time.sleep(1)
                else:
                    self.request.sendall(MODEL_LIST)
            elif mode == "flood":
                log("chat started")
                self.send_head(200, "text/event-stream")
                log(f"chat bytes={self.send_endlessly(event('a' * 64) * 1024)}")
            elif mode == "drip-chat":
                log("chat started")
                self.send_head(200, "text/event-stream")
                for byte in event("drip") * 1000:
                    self.request.sendall(bytes([byte]))
                    time.sleep(1)
            elif mode == "endless-header":
                log("chat started")
                self.send_head(200, "text/event-stream", b"X-Flood: ")
                log(f"chat bytes={self.send_endlessly(b'a' * 65536)}")
            elif mode == "endless-chunk-size":
                log("chat started")
                self.send_head(200, "text/event-stream", b"Transfer-Encoding: chunked\r\n\r\n")
                log(f"chat bytes={self.send_endlessly(b'0' * 65536)}")
            elif mode == "long-answer":
                log("chat started")
                if b'"stream":true' not in body:
                    self.send_head(500, "text/plain")
                    log("chat bytes=0 refused")
                    return
                self.send_head(200, "text/event-stream")
                piece = ("lorem ipsum " * 342)[:4096]
                Handler.answers += 1
                events = [event(f"{Handler.answers:06d} ")] + [event(piece)] * 512 + [b"data: [DONE]\n\n"]
                self.request.sendall(b"".join(events))
                log(f"chat bytes={sum(map(len, events))} streamed")
            elif mode == "fail500":
                log("chat started")
                self.send_head(500, "text/event-stream")
                self.request.sendall(event("FROM-500 answer") + b"data: [DONE]\n\n")
                log("chat bytes=0")
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


with Server(("127.0.0.1", 0), Handler) as server:
    with open(port_file, "w") as out:
        out.write(str(server.server_address[1]))
    server.serve_forever()
