#!/usr/bin/env python3
"""main-thread-probe.py SOCKET [--timeout SECONDS]: how long the real program's main
thread keeps others waiting.

SOCKET is the program's single-instance socket ($XDG_RUNTIME_DIR/org.corvalo.Corvalo.socket).
First asks it "reopen", the one request it answers, and requires its "ok": the socket is
the running program's and its main thread answers. (A program with a window on screen
only notes the request; one without shows its history panel.) Then asks, every 2 ms,
something it turns away: the kernel accepts the connection, but only the program's main
thread reads the line and drops the connection, so each round trip lasts as long as that
thread was busy. Prints "<wall clock ms> <round trip ms>" for every round trip, until
stopped.

A round trip counts only when the program read the line and closed the connection
without a word. A socket that is missing or refuses the connection, a connection reset or
answered, or no answer within the timeout (default 30 s) ends the probe with a message
and exit status 1: a figure of how long it took to fail would measure nothing.
"""
import argparse
import socket
import sys
import time

PAUSE = 0.002  # between round trips: a block of 50 ms is met by about 20 of them


class Unreached(Exception):
    pass


def round_trip(path, request, timeout):
    """Sends `request` and returns all the program answered before it closed the connection."""
    answer = b""
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
            peer.settimeout(timeout)
            peer.connect(path)
            peer.sendall(request)
            while chunk := peer.recv(64):
                answer += chunk
                if len(answer) > 64:
                    raise Unreached(f"answered more than a short line: {answer[:64]!r}")
    except FileNotFoundError:
        raise Unreached("no such socket; is the program running with this XDG_RUNTIME_DIR?")
    except ConnectionRefusedError:
        raise Unreached("connection refused: nothing listens there (the program is not running)")
    except ConnectionResetError:
        raise Unreached("connection reset: the program ended or dropped the request unread")
    except socket.timeout:
        raise Unreached(f"no answer in {timeout:g} s: the program does not serve its socket")
    except OSError as error:
        raise Unreached(error.strerror or str(error))
    return answer


def main():
    parser = argparse.ArgumentParser(description="Times the program's main thread through its socket.")
    parser.add_argument("socket")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds a round trip may take")
    arguments = parser.parse_args()
    path = arguments.socket

    try:
        answer = round_trip(path, b"reopen\n", arguments.timeout)
        if answer != b"ok\n":
            raise Unreached(f"answered {answer!r} to \"reopen\" where the program says \"ok\"")
        while True:
            started = time.monotonic()
            wall = time.time()
            answer = round_trip(path, b"probe\n", arguments.timeout)
            if answer:
                raise Unreached(f"answered {answer!r} to a request the program turns away")
            print(f"{wall * 1000:.1f} {(time.monotonic() - started) * 1000:.2f}", flush=True)
            time.sleep(PAUSE)
    except Unreached as error:
        print(f"main-thread-probe: {path}: {error}", file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        return 0


if __name__ == "__main__":
    sys.exit(main())
