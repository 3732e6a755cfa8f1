#!/usr/bin/env python3
"""Tests of scripts/fuzz_run.py: the bounds of a target's set-up and exit,
what its log holds, and how a signal ends it; run by
tests/fuzz/test-fuzz-script."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

here = os.path.dirname(os.path.abspath(__file__))
runner = os.path.join(here, '..', '..', 'scripts', 'fuzz_run.py')

# Far longer than any run here needs (a few seconds at most): a run that
# takes longer hangs.
BOUND = 60


def run(script, setup, exit_):
    """The exit status and the log of a shell script run as a bounded target."""
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, 'log')
        command = [sys.executable, runner, '--log', log, '--setup', str(setup), '--exit', str(exit_),
                   '--', 'sh', '-c', script]
        try:
            status = subprocess.run(command, timeout=BOUND).returncode
        except subprocess.TimeoutExpired:
            raise AssertionError(f'fuzz_run.py did not end within {BOUND} s: {script}') from None
        with open(log, 'rb') as file:
            return status, file.read()


def running(pid, mark):
    """Whether a thread of the process runs (a process that has ended and
    waits to be reaped does not; one whose main thread has ended while
    another runs on does) and names MARK, a folder of the test's own, in its
    command line: a process id that has come free may be taken again at
    once."""
    try:
        tasks = os.listdir(f'/proc/{pid}/task')
    except (FileNotFoundError, ProcessLookupError):
        return False
    for task in tasks:
        try:
            with open(f'/proc/{pid}/task/{task}/stat', 'rb') as file:
                stat = file.read()
            with open(f'/proc/{pid}/task/{task}/cmdline', 'rb') as file:
                command = file.read()
        except (FileNotFoundError, ProcessLookupError):
            continue
        if stat[stat.rindex(b')') + 2:][:1] not in (b'Z', b'X') and mark.encode() in command:
            return True
    return False


class Bounds(unittest.TestCase):
    def test_a_run_within_its_bounds_keeps_its_output_once(self):
        status, log = run('printf "INFO: Seed: 1\\nDone 1 runs in 0\\nlast words"; exit 3', 60, 60)
        self.assertEqual((status, log), (3, b'INFO: Seed: 1\nDone 1 runs in 0\nlast words'))

    def test_a_hang_in_the_set_up_ends_on_a_line_of_its_own(self):
        status, log = run('printf half; sleep 60', 1, 60)
        self.assertEqual((status, log), (124, b'half\nHANG: no end within 1 s, in its set-up\n'))

    def test_each_line_that_ends_the_inputs_starts_the_bound_of_the_exit(self):
        # The replay's end, the end of a run of single files, the end of a
        # merge's inner process.
        for done in ('Done 1 runs in 0 second(s)',
                     '*** NOTE: fuzzing was not performed, you have only',
                     '#3\\tDONE   cov: 5 ft: 5 exec/s: 0 rss: 32Mb'):
            with self.subTest(done=done):
                status, log = run(f'printf "INFO: Seed: 1\\n{done}\\n"; sleep 60', 60, 1)
                self.assertEqual(status, 124)
                self.assertTrue(log.endswith(b'\nHANG: no end within 1 s, at its exit\n'), log)

    def test_a_hang_at_the_exit_with_the_output_closed(self):
        status, log = run('printf "INFO: Seed: 1\\nDone 1 runs in 0\\n"; exec >&- 2>&-; sleep 60', 60, 1)
        self.assertEqual((status, log), (124, b'INFO: Seed: 1\nDone 1 runs in 0\nHANG: no end within 1 s, at its exit\n'))

    def test_each_inner_process_of_a_merge_has_its_set_up_bounded(self):
        status, log = run('printf "INFO: Seed: 1\\nMERGE-OUTER: attempt 1\\n"; sleep 60', 1, 60)
        self.assertEqual((status, log), (124, b'INFO: Seed: 1\nMERGE-OUTER: attempt 1\nHANG: no end within 1 s, in its set-up\n'))

    def test_the_inputs_are_not_bounded(self):
        status, log = run('printf "INFO: Seed: 1\\n"; sleep 12; printf "Done 1 runs in 12\\n"', 10, 60)
        self.assertEqual((status, log), (0, b'INFO: Seed: 1\nDone 1 runs in 12\n'))


def session_members(session, mark):
    """The processes of the session that run and name MARK (see running),
    by process id."""
    members = []
    for name in os.listdir('/proc'):
        if not name.isdigit():
            continue
        try:
            with open(f'/proc/{name}/stat', 'rb') as file:
                stat = file.read()
        except OSError:
            continue
        fields = stat[stat.rindex(b')') + 2:].split()
        if int(fields[3]) == session and running(int(name), mark):
            members.append(int(name))
    return members


def end_members(session, mark):
    """Kills what runs of the session and names MARK (what a failing test
    left)."""
    deadline = time.monotonic() + BOUND
    while session_members(session, mark) and time.monotonic() < deadline:
        for pid in session_members(session, mark):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.01)


def read_when_written(path):
    """The words of the file, once it exists (it is written whole, by a
    rename), waited for at most BOUND."""
    deadline = time.monotonic() + BOUND
    while not os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.01)
    with open(path) as file:
        return [int(word) for word in file.read().split()]


# Shared by the programs of the signal tests.
PROGRAM_TOOLS = '''
import ctypes, os, signal, sys, threading, time
def stat(pid):
    with open(f'/proc/{pid}/stat', 'rb') as file:
        stat = file.read()
    return stat[stat.rindex(b')') + 2:].split()
def write_whole(path, text):
    with open(path + '.new', 'w') as file:
        file.write(text)
    os.rename(path + '.new', path)
'''

# The program of the first signal test: writes its process id, that of a
# child of its own, which stands in a process group of its own as ninja's
# compiles do, that of a second child, whose main thread has ended while
# another thread waits (it reads as ended, state Z), and that of its parent
# (fuzz_run.py's keeper) to the file named first, then they wait.
FAMILY = PROGRAM_TOOLS + '''
child = os.fork()
if child == 0:
    os.setpgid(0, 0)
    time.sleep(600)
    os._exit(0)
ready, tell = os.pipe()
lingerer = os.fork()
if lingerer == 0:
    def linger():
        while stat('self')[0] != b'Z':
            time.sleep(0.01)
        os.write(tell, b'.')
        time.sleep(600)
    threading.Thread(target=linger).start()
    ctypes.CDLL(None).pthread_exit(None)
os.read(ready, 1)
write_whole(sys.argv[1], f'{os.getpid()} {child} {lingerer} {os.getppid()}')
time.sleep(600)
'''

# A program whose last act stops fuzz_run.py (its keeper's parent), once
# that waits for it, and names the two in the file named first; it prints
# nothing. So fuzz_run.py, continued, finds the keeper ended and the
# program's output closed at once, together with a signal sent in between.
LAST_ACT = PROGRAM_TOOLS + '''
keeper = os.getppid()
front = int(stat(keeper)[1])
deadline = time.monotonic() + 600
while stat(front)[0] != b'S' and time.monotonic() < deadline:
    time.sleep(0.01)
os.kill(front, signal.SIGSTOP)
write_whole(sys.argv[1], f'{front} {keeper}')
'''

# A program that leaves breeders behind: eight processes, each in a process
# group of its own, that fork without pause, each child in a group of its
# own, and keep the last four children, which wait. It writes its keeper's
# process id (the session's) to the file named first and ends once each
# breeder has forked a few times, so that the keeper kills them while they
# fork.
BREEDERS = PROGRAM_TOOLS + '''
ready, tell = os.pipe()
def breed():
    os.setpgid(0, 0)
    children = []
    while True:
        child = os.fork()
        if child == 0:
            os.setpgid(0, 0)
            time.sleep(600)
            os._exit(0)
        children.append(child)
        if len(children) == 5:
            os.write(tell, b'.')
        if len(children) > 4:
            os.kill(children[0], signal.SIGKILL)
            os.waitpid(children.pop(0), 0)
for _ in range(8):
    if os.fork() == 0:
        try:
            breed()
        finally:
            os._exit(0)
os.close(tell)
for _ in range(8):
    os.read(ready, 1)
write_whole(sys.argv[1], str(os.getppid()))
'''


class Signals(unittest.TestCase):
    def test_a_signal_to_the_callers_group_ends_all_the_program_started(self):
        """As a terminal's Ctrl-C or hangup, or a time-out, does: fuzz_run.py
        runs in a process group of its own here, and the signal goes to the
        whole group. It dies by the same signal (which guards its handling
        of SIGINT, SIGTERM and SIGHUP; SIGKILL kills it at once), and
        neither the program, nor its children, nor the keeper outlives that
        for long (the keeper's kill of the session, which kills a child
        whose main thread has ended too, and for SIGKILL, the keeper's
        parent-death signal)."""
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
            with self.subTest(signal=number.name), tempfile.TemporaryDirectory() as work:
                pids = os.path.join(work, 'pids')
                command = [sys.executable, runner, '--', sys.executable, '-c', FAMILY, pids]
                process = subprocess.Popen(command, process_group=0)
                family = []
                try:
                    family = read_when_written(pids)
                    os.killpg(process.pid, number)
                    status = process.wait(timeout=BOUND)
                    if number != signal.SIGKILL:
                        self.assertEqual(status, -number)
                    deadline = time.monotonic() + BOUND
                    while any(running(pid, work) for pid in family) and time.monotonic() < deadline:
                        time.sleep(0.01)
                    self.assertEqual([pid for pid in family if running(pid, work)], [])
                finally:
                    process.kill()
                    process.wait()
                    for pid in family:
                        if running(pid, work):
                            os.kill(pid, signal.SIGKILL)

    def test_a_signal_that_comes_as_the_program_ends_is_not_lost(self):
        """The signal comes once the program and the keeper have ended, as
        fuzz_run.py wakes to reap the keeper (the program stops it at its
        end; the signal is sent, and it is continued): it must still die by
        that signal, not exit with the program's status, whichever way it
        runs the program (guards the check of the noted signal once the
        keeper is reaped)."""
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            for way in ('plain', 'bounded'):
                with self.subTest(signal=number.name, way=way), tempfile.TemporaryDirectory() as work:
                    pids = os.path.join(work, 'pids')
                    options = ['--log', os.path.join(work, 'log'), '--setup', '600', '--exit', '600'] \
                        if way == 'bounded' else []
                    command = [sys.executable, runner] + options + ['--', sys.executable, '-c', LAST_ACT, pids]
                    process = subprocess.Popen(command, process_group=0)
                    try:
                        front, keeper = read_when_written(pids)
                        self.assertEqual(front, process.pid)
                        deadline = time.monotonic() + BOUND
                        while running(keeper, work) and time.monotonic() < deadline:
                            time.sleep(0.01)
                        self.assertFalse(running(keeper, work))
                        os.killpg(process.pid, number)
                        os.kill(process.pid, signal.SIGCONT)
                        self.assertEqual(process.wait(timeout=BOUND), -number)
                    finally:
                        process.kill()
                        process.wait()

    def test_processes_that_fork_while_the_session_is_ended_all_end(self):
        """The program leaves processes that fork without pause, each child
        in a process group of its own: when fuzz_run.py returns, nothing of
        the program's session runs (guards the keeper's kill, which looks
        again until a look finds none of the session)."""
        with tempfile.TemporaryDirectory() as work:
            pids = os.path.join(work, 'pids')
            command = [sys.executable, runner, '--', sys.executable, '-c', BREEDERS, pids]
            process = subprocess.Popen(command, process_group=0)
            session = None
            try:
                session = read_when_written(pids)[0]
                self.assertEqual(process.wait(timeout=BOUND), 0)
                deadline = time.monotonic() + BOUND
                while session_members(session, work) and time.monotonic() < deadline:
                    time.sleep(0.01)
                self.assertEqual(session_members(session, work), [])
            finally:
                process.kill()
                process.wait()
                if session is not None:
                    end_members(session, work)


if __name__ == '__main__':
    unittest.main()
