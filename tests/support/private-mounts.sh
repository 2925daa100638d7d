#!/bin/sh
# Runs a test program in a mount namespace of its own, where it may mount small file
# systems (a full disk, a read-only folder) that nothing outside the test sees and that
# go when it ends. As root (CI) the namespace needs nothing more; an ordinary user gets
# one through an unprivileged user namespace where the kernel allows it. Elsewhere the
# program runs as it is, and its tests that need a mount say so and are skipped.
if unshare --mount --propagation private true 2>/dev/null; then
  exec unshare --mount --propagation private "$@"
fi
if unshare --user --map-root-user --mount --propagation private true 2>/dev/null; then
  exec unshare --user --map-root-user --mount --propagation private "$@"
fi
exec "$@"
