#!/usr/bin/env python3
"""main-thread-probe.py SOCKET: how long the real program's main thread keeps others waiting.

Asks the program's single-instance socket, over and over, something it turns away: the
connection is accepted by the kernel, but the line is read and the connection dropped
only on the program's main thread, so each round trip lasts as long as that thread was
busy. Prints "<wall clock ms> <round trip ms>" for every round trip, until stopped.
"""
import socket
import sys
import time

path = sys.argv[1]
pause = 0.002  # between round trips: a block of 50 ms is met by about 20 of them

while True:
    started = time.monotonic()
    wall = time.time()
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
            peer.settimeout(30)
            peer.connect(path)
            peer.sendall(b"probe\n")
            while peer.recv(64):
                pass
    except (ConnectionError, socket.timeout, FileNotFoundError):
        pass
    print(f"{wall * 1000:.1f} {(time.monotonic() - started) * 1000:.2f}", flush=True)
    time.sleep(pause)
