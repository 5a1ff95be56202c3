# Runs a program with a pseudo-terminal as its standard input, output and
# error, and prints every byte it wrote there; exits with the program's status.
import os
import pty
import sys

pid, terminal = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], sys.argv[1:])
written = b""
while True:
    try:
        chunk = os.read(terminal, 65536)
    except OSError:  # the program has ended and closed its side
        break
    if not chunk:
        break
    written += chunk
_, status = os.waitpid(pid, 0)
sys.stdout.buffer.write(written)
sys.exit(os.waitstatus_to_exitcode(status))
