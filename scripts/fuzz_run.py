#!/usr/bin/env python3
"""Runs one program for scripts/fuzz, so that it ends with the script and,
for a fuzz target, within bounds of the script's own.

  fuzz_run.py [--parent PID] [--log FILE] [--setup SECONDS --exit SECONDS]
              [--cwd FOLDER] -- PROGRAM ARGUMENT...

The program runs in a session of its own, with no file descriptor of the
caller's but the standard ones (so not the lock of build-fuzz/). When this
process ends, by a signal or because its caller (PID) has ended, the
program's whole process group is killed first: nothing that the script
started outlives it. The exit status is the program's; a program killed by a
signal gives 128 + the signal's number.

With --log, the program's output and errors go to FILE. With --setup and
--exit, the program is a libFuzzer target, and two stretches of its run are
bounded, which libFuzzer's own -timeout does not cover since no input is
running then:
  - its set-up: from the start to libFuzzer's "INFO: Seed:" line, which it
    prints once LLVMFuzzerInitialize has returned (or to the end, for a run
    that never gets there, such as -help=1);
  - its exit: from the line that says the inputs are done ("Done N runs", or
    the note that ends a run of single files) to the end of the process.
A program that overruns either is killed, the line
  HANG: no end within SECONDS s, in its set-up
or
  HANG: no end within SECONDS s, at its exit
ends the log, and the exit status is 124. Between the two, each input is
libFuzzer's to bound.
"""

import argparse
import ctypes
import os
import re
import select
import signal
import subprocess
import sys
import time

PR_SET_PDEATHSIG = 1
HANG_STATUS = 124

SET_UP_DONE = re.compile(rb'^INFO: Seed: ')
INPUTS_DONE = re.compile(rb'^(Done [0-9]+ runs in |\*\*\* NOTE: fuzzing was not performed)')


def die_with_parent(signal_number):
    """Asks the kernel for a signal when the process that started this one
    ends; returns False when that has already happened."""
    libc = ctypes.CDLL(None, use_errno=True)
    return libc.prctl(PR_SET_PDEATHSIG, signal_number, 0, 0, 0) == 0


class Run:
    def __init__(self, arguments):
        self.arguments = arguments
        self.child = None

    def kill(self):
        """Kills the program's process group: the program, when it still
        runs, and whatever it started and left behind."""
        if self.child is None:
            return
        try:
            os.killpg(self.child.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        self.child.wait()

    def on_signal(self, number, _frame):
        self.kill()
        os._exit(128 + number)

    def start(self, output):
        # The program gets a signal of its own should this process vanish
        # without a word (SIGKILL), and stands in a session of its own so
        # that its helpers (a symbolizer, libFuzzer's inner runs) go too.
        def in_child():
            die_with_parent(signal.SIGKILL)
        self.child = subprocess.Popen(self.arguments.program, cwd=self.arguments.cwd, stdin=subprocess.DEVNULL,
                                      stdout=output, stderr=subprocess.STDOUT if output is not None else None,
                                      start_new_session=True, close_fds=True, preexec_fn=in_child)

    def plain(self, log=None):
        """The program writes to the log, or where this process does."""
        self.start(log)
        return self.child.wait()

    def bounded(self, log):
        """Reads the program's output line by line into the log, watching
        the two bounded stretches."""
        self.start(subprocess.PIPE)
        stream = self.child.stdout
        setup, exit_ = self.arguments.setup, self.arguments.exit
        stage = 'setup'
        deadline = time.monotonic() + setup
        pending = b''
        while True:
            wait = None if deadline is None else max(0.0, deadline - time.monotonic())
            ready, _, _ = select.select([stream], [], [], wait)
            if not ready:
                self.kill()
                return self.hang(log, pending, stage)
            chunk = os.read(stream.fileno(), 65536)
            if not chunk:
                # The program closed its output: it ends, or has handed its
                # output to no one, which its end bounds in the same way.
                break
            log.write(chunk)
            pending += chunk
            *lines, pending = pending.split(b'\n')
            for line in lines:
                if stage == 'setup' and SET_UP_DONE.match(line):
                    stage, deadline = 'inputs', None
                elif stage != 'exit' and INPUTS_DONE.match(line):
                    stage, deadline = 'exit', time.monotonic() + exit_
        # The output is closed; the process still has the rest of its bound.
        if deadline is None:
            return self.child.wait()
        try:
            return self.child.wait(timeout=max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.kill()
            return self.hang(log, pending, stage)

    def hang(self, log, pending, stage):
        """Ends the log with the line that says which bound was overrun, on
        a line of its own (PENDING is the unfinished last line, already in
        the log)."""
        seconds, where = (self.arguments.setup, 'in its set-up') if stage == 'setup' \
            else (self.arguments.exit, 'at its exit')
        log.write((b'\n' if pending else b'') + b'HANG: no end within %d s, %s\n' % (seconds, where.encode()))
        return HANG_STATUS


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--parent', type=int)
    parser.add_argument('--log')
    parser.add_argument('--setup', type=int)
    parser.add_argument('--exit', type=int)
    parser.add_argument('--cwd')
    parser.add_argument('program', nargs='+')
    arguments = parser.parse_args()
    if (arguments.setup is None) != (arguments.exit is None) or (arguments.setup is not None and not arguments.log):
        parser.error('--setup and --exit go together, and with --log')

    run = Run(arguments)
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, run.on_signal)
    # This process ends, and so its program, when the script that started
    # it ends; had the script already ended, it ends now.
    die_with_parent(signal.SIGTERM)
    if arguments.parent is not None and os.getppid() != arguments.parent:
        return 128 + signal.SIGTERM

    try:
        if arguments.log is None:
            status = run.plain()
        else:
            with open(arguments.log, 'wb', buffering=0) as log:
                status = run.bounded(log) if arguments.setup is not None else run.plain(log)
    except OSError as error:
        print(f'fuzz_run: {" ".join(arguments.program)}: {error.strerror}', file=sys.stderr)
        return 127
    finally:
        run.kill()
    return status if status >= 0 else 128 - status


if __name__ == '__main__':
    sys.exit(main())
