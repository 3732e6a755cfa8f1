#!/usr/bin/env python3
"""Runs one program for scripts/fuzz, so that it ends with the script and,
for a fuzz target, within bounds of the script's own.

  fuzz_run.py [--parent PID] [--log FILE] [--setup SECONDS --exit SECONDS]
              [--cwd FOLDER] -- PROGRAM ARGUMENT...

Two processes see to the program. This one stays in the caller's process
group, so that a terminal's Ctrl-C or hangup reaches it as it reaches the
script. Its child, the keeper, opens a session of its own and starts the
program in it, with no file descriptor of the caller's but the standard ones
(so not the lock of build-fuzz/). Whatever the program starts stays in that
session, in whatever process group (ninja puts each compile in a group of its
own), and the keeper kills every process of the session:
  - once the program has ended, what it left behind;
  - when this process asks it to (a signal, an overrun bound);
  - when this process ends in any way, SIGKILL too: the kernel then sends the
    keeper SIGTERM (its parent-death signal), and a signal to the caller's
    whole process group does not reach the keeper's session.
The keeper kills until a look over all processes finds none of the session
left, neither running nor ended and not yet reaped: processes that fork
while it kills are found on the next look. It is the subreaper of the
session (what a killed process leaves is handed to it, not to init), and it
reaps only between two looks, so a process cannot vanish from a look while
a child it forked runs on unseen.
This process ends when the script that started it (PID) ends. On SIGINT,
SIGTERM or SIGHUP it has the keeper end the program's session, waits for
that, and dies by the same signal, however late the signal comes, even once
the program has ended: the shell that runs the script then stops too (bash
goes on after a child that merely exits with 128 + the signal's number). The
handlers only note the signal; the waits and the kills are the main flow's.
The exit status is the program's; a program killed by a signal gives 128 +
the signal's number.

With --log, the program's output and errors go to FILE. With --setup and
--exit, the program is a libFuzzer target, and two stretches of its run are
bounded, which libFuzzer's own -timeout does not cover since no input is
running then:
  - its set-up: from the start to libFuzzer's "INFO: Seed:" line, which it
    prints once LLVMFuzzerInitialize has returned (or to the end, for a run
    that never gets there, such as -help=1); in a merge, also from each
    "MERGE-OUTER: attempt N" line, which starts an inner process, to that
    process's "INFO: Seed:" line;
  - its exit: from the line that says the inputs are done ("Done N runs",
    the note that ends a run of single files, or a merge's "#N DONE") to the
    end of the process (in a merge, also what the outer process does after
    its inner one).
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
import traceback

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36
HANG_STATUS = 124
STOPS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)

SET_UP_DONE = re.compile(rb'^INFO: Seed: ')
INPUTS_DONE = re.compile(rb'^(Done [0-9]+ runs in |\*\*\* NOTE: fuzzing was not performed|#[0-9]+\tDONE )')
PROCESS_STARTS = re.compile(rb'^MERGE-OUTER: attempt [0-9]+$')


def prctl(option, value, name):
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(option, value, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), f'prctl({name})')


def die_with_parent(signal_number):
    """Asks the kernel for a signal when the process that started this one
    ends."""
    prctl(PR_SET_PDEATHSIG, signal_number, 'PR_SET_PDEATHSIG')


class Signals:
    """The signals this process acts on. Their handler only notes the first
    one; each signal also writes a byte to a pipe (Python's wakeup file
    descriptor), so that a select over the pipe returns, and the main flow
    acts. SIGCHLD wakes it too."""

    def __init__(self):
        self.received = None
        self.wakeup, write = os.pipe()
        os.set_blocking(self.wakeup, False)
        os.set_blocking(write, False)
        signal.set_wakeup_fd(write, warn_on_full_buffer=False)
        for number in STOPS:
            signal.signal(number, self.note)
        signal.signal(signal.SIGCHLD, lambda _number, _frame: None)

    def note(self, number, _frame):
        if self.received is None:
            self.received = number

    def drain(self):
        try:
            while os.read(self.wakeup, 4096):
                pass
        except BlockingIOError:
            pass


def die_by(number):
    """Ends this process by the signal, as its default action does."""
    signal.signal(number, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, [number])
    os.kill(os.getpid(), number)
    os._exit(128 + number)


def exit_code(status):
    """A wait status as a shell's exit code."""
    code = os.waitstatus_to_exitcode(status)
    return code if code >= 0 else 128 - code


def reap(program):
    """Reaps every child of the keeper that has ended: the program, whose
    exit status it keeps, and what the session's processes left when they
    ended (the keeper is their subreaper)."""
    while True:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return
        if program is not None and pid == program.pid:
            program.returncode = os.waitstatus_to_exitcode(status)


def end_session(program):
    """Kills every process of the session that this process leads but this
    one, in whatever process group it stands, until a look at all processes
    finds none of the session, running or waiting to be reaped. Reaping
    happens only between two looks: a process of the session that a look
    misses has been reaped, and so its parent, or the parent's parent, is of
    the session and still there (this process reaps none during a look), and
    is found. So a process that forks while the others are killed, and a
    child it forked after the look began, are found on the next look. Every
    process of the session is killed, whatever state it reads: a process
    whose main thread has ended reads as ended (Z) while its other threads
    run on, and the kill ends them all; to a process that has ended, it does
    nothing. A process that has ended, every thread of it, and whose parent
    left the session (setsid), is reaped by no one here: it is passed
    over."""
    me = session = os.getpid()
    while True:
        reap(program)
        members = {}
        for name in os.listdir('/proc'):
            if not name.isdigit() or int(name) == me:
                continue
            try:
                with open(f'/proc/{name}/stat', 'rb') as file:
                    stat = file.read()
            except OSError:
                continue
            # pid (comm) state ppid pgrp session ...: comm may hold anything.
            fields = stat[stat.rindex(b')') + 2:].split()
            if int(fields[3]) == session:
                members[int(name)] = (fields[0], int(fields[1]))
        left = False
        for pid, (state, parent) in members.items():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            if state not in (b'Z', b'X') or parent == me or parent in members or threads_run(pid):
                left = True
        if not left:
            return
        time.sleep(0.01)


def threads_run(pid):
    """Whether a thread of the process runs: its main thread may have ended
    while others run on."""
    try:
        tasks = os.listdir(f'/proc/{pid}/task')
    except OSError:
        return False
    for task in tasks:
        try:
            with open(f'/proc/{pid}/task/{task}/stat', 'rb') as file:
                stat = file.read()
        except OSError:
            continue
        if stat[stat.rindex(b')') + 2:][:1] not in (b'Z', b'X'):
            return True
    return False


def keep(arguments, output, front):
    """The keeper, in the child that this process forked, with the stop
    signals blocked: starts the program in a session of its own and ends
    that session once the program has ended, or once told to (a stop signal,
    sent by this process or by the kernel when this process ends). Returns
    the exit code."""
    os.setsid()
    signals = Signals()
    die_with_parent(signal.SIGTERM)
    prctl(PR_SET_CHILD_SUBREAPER, 1, 'PR_SET_CHILD_SUBREAPER')
    if os.getppid() != front:
        signals.received = signal.SIGTERM
    # The program inherits the signal mask, which must be clear.
    signal.pthread_sigmask(signal.SIG_UNBLOCK, STOPS)
    program = None
    code = 128 + signal.SIGTERM
    if signals.received is None:
        try:
            program = subprocess.Popen(arguments.program, cwd=arguments.cwd, stdin=subprocess.DEVNULL,
                                       stdout=output, stderr=subprocess.STDOUT if output is not None else None,
                                       close_fds=True)
        except OSError as error:
            print(f'fuzz_run: {" ".join(arguments.program)}: {error.strerror}', file=sys.stderr)
            code = 127
    if output is not None:
        os.close(output)
    while program is not None and signals.received is None and program.returncode is None:
        select.select([signals.wakeup], [], [])
        signals.drain()
        reap(program)
    end_session(program)
    if program is not None and signals.received is None:
        status = program.returncode
        code = status if status >= 0 else 128 - status
    return code


class Run:
    """This process's side: the keeper, and the program's output."""

    def __init__(self, arguments, signals):
        self.arguments = arguments
        self.signals = signals
        self.keeper = None
        self.status = None

    def start(self, output):
        """Forks the keeper, which runs the program with OUTPUT (a file
        descriptor, or None for this process's own) as its output."""
        blocked = signal.pthread_sigmask(signal.SIG_BLOCK, STOPS)
        front = os.getpid()
        self.keeper = os.fork()
        if self.keeper == 0:
            code = 127
            try:
                code = keep(self.arguments, output, front)
            except BaseException:
                traceback.print_exc()
            finally:
                os._exit(code)
        signal.pthread_sigmask(signal.SIG_SETMASK, blocked)

    def ended(self):
        """Whether the keeper has ended, and so the program, with all it
        started; reaps it."""
        if self.status is None:
            pid, status = os.waitpid(self.keeper, os.WNOHANG)
            if pid:
                self.status = exit_code(status)
        return self.status is not None

    def stop(self):
        """Has the keeper end the program's session, and waits for that."""
        if self.keeper is not None and self.status is None:
            os.kill(self.keeper, signal.SIGTERM)
            self.status = exit_code(os.waitpid(self.keeper, 0)[1])

    def check(self):
        """Acts on a stop signal: ends the program, then this process."""
        if self.signals.received is not None:
            self.stop()
            die_by(self.signals.received)

    def plain(self, log=None):
        """The program writes to the log, or where this process does."""
        self.start(None if log is None else log.fileno())
        while not self.ended():
            self.check()
            select.select([self.signals.wakeup], [], [])
            self.signals.drain()
        return self.status

    def bounded(self, log):
        """Reads the program's output line by line into the log, watching
        the two bounded stretches."""
        stream, write = os.pipe()
        self.start(write)
        os.close(write)
        setup, exit_ = self.arguments.setup, self.arguments.exit
        stage = 'setup'
        deadline = time.monotonic() + setup
        pending = b''
        while not (stream is None and self.ended()):
            self.check()
            wait = None if deadline is None else max(0.0, deadline - time.monotonic())
            ready, _, _ = select.select([self.signals.wakeup] + ([stream] if stream is not None else []), [], [], wait)
            self.signals.drain()
            if stream is not None and stream in ready:
                chunk = os.read(stream, 65536)
                if not chunk:
                    # The program closed its output: it ends, or has handed
                    # its output to no one, which its end bounds in the same
                    # way.
                    os.close(stream)
                    stream = None
                    continue
                log.write(chunk)
                pending += chunk
                *lines, pending = pending.split(b'\n')
                for line in lines:
                    if PROCESS_STARTS.match(line):
                        stage, deadline = 'setup', time.monotonic() + setup
                    elif stage == 'setup' and SET_UP_DONE.match(line):
                        stage, deadline = 'inputs', None
                    elif stage != 'exit' and INPUTS_DONE.match(line):
                        stage, deadline = 'exit', time.monotonic() + exit_
            if deadline is not None and time.monotonic() >= deadline:
                self.stop()
                return self.hang(log, pending, stage)
        return self.status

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

    signals = Signals()
    # This process ends, and so its program, when the script that started
    # it ends; had the script already ended, it ends now.
    die_with_parent(signal.SIGTERM)
    if arguments.parent is not None and os.getppid() != arguments.parent:
        die_by(signal.SIGTERM)

    run = Run(arguments, signals)
    try:
        if arguments.log is None:
            return run.plain()
        try:
            log = open(arguments.log, 'wb', buffering=0)
        except OSError as error:
            print(f'fuzz_run: {arguments.log}: {error.strerror}', file=sys.stderr)
            return 127
        with log:
            return run.bounded(log) if arguments.setup is not None else run.plain(log)
    finally:
        run.stop()
        # A stop signal noted at any moment, also once the program had
        # ended, ends this process; from here on one ends it at once.
        # (Python runs the handler of a signal that has come before it
        # changes the handler.)
        for number in STOPS:
            signal.signal(number, signal.SIG_DFL)
        if signals.received is not None:
            die_by(signals.received)


if __name__ == '__main__':
    sys.exit(main())
