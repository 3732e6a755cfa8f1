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


def running(pid):
    """Whether the process runs (one that has ended and waits to be reaped
    does not)."""
    try:
        with open(f'/proc/{pid}/stat', 'rb') as file:
            stat = file.read()
    except FileNotFoundError:
        return False
    return stat[stat.rindex(b')') + 2:][:1] not in (b'Z', b'X')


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


# The program of the signal tests: writes its process id, that of a child of
# its own, which stands in a process group of its own as ninja's compiles do,
# and that of its parent (fuzz_run.py's keeper) to the file named first, then
# the two wait.
FAMILY = '''
import os, sys, time
child = os.fork()
if child == 0:
    os.setpgid(0, 0)
    time.sleep(600)
    os._exit(0)
with open(sys.argv[1] + '.new', 'w') as file:
    file.write(f'{os.getpid()} {child} {os.getppid()}')
os.rename(sys.argv[1] + '.new', sys.argv[1])
time.sleep(600)
'''


class Signals(unittest.TestCase):
    def test_a_signal_to_the_callers_group_ends_all_the_program_started(self):
        """As a terminal's Ctrl-C or hangup, or a time-out, does: fuzz_run.py
        runs in a process group of its own here, and the signal goes to the
        whole group. It dies by the same signal (SIGKILL kills it at once),
        and neither the program, nor its child, nor the keeper outlives that
        for long."""
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
            with self.subTest(signal=number.name), tempfile.TemporaryDirectory() as work:
                pids = os.path.join(work, 'pids')
                command = [sys.executable, runner, '--', sys.executable, '-c', FAMILY, pids]
                process = subprocess.Popen(command, process_group=0)
                family = []
                try:
                    deadline = time.monotonic() + BOUND
                    while not os.path.exists(pids) and time.monotonic() < deadline:
                        time.sleep(0.01)
                    with open(pids) as file:
                        family = [int(pid) for pid in file.read().split()]
                    os.killpg(process.pid, number)
                    self.assertEqual(process.wait(timeout=BOUND), -number)
                    deadline = time.monotonic() + BOUND
                    while any(map(running, family)) and time.monotonic() < deadline:
                        time.sleep(0.01)
                    self.assertEqual([pid for pid in family if running(pid)], [])
                finally:
                    process.kill()
                    process.wait()
                    for pid in filter(running, family):
                        os.kill(pid, signal.SIGKILL)


if __name__ == '__main__':
    unittest.main()
