#!/usr/bin/env python3
"""Tests of scripts/fuzz_run.py, the bounds of a target's set-up and exit and
what its log holds; run by tests/fuzz/test-fuzz-script."""

import os
import subprocess
import sys
import tempfile
import unittest

here = os.path.dirname(os.path.abspath(__file__))
runner = os.path.join(here, '..', '..', 'scripts', 'fuzz_run.py')


def run(script, setup, exit_):
    """The exit status and the log of a shell script run as a bounded target."""
    with tempfile.TemporaryDirectory() as work:
        log = os.path.join(work, 'log')
        status = subprocess.run([sys.executable, runner, '--log', log, '--setup', str(setup), '--exit', str(exit_),
                                 '--', 'sh', '-c', script]).returncode
        with open(log, 'rb') as file:
            return status, file.read()


class Bounds(unittest.TestCase):
    def test_a_run_within_its_bounds_keeps_its_output_once(self):
        status, log = run('printf "INFO: Seed: 1\\nDone 1 runs in 0\\nlast words"; exit 3', 60, 60)
        self.assertEqual((status, log), (3, b'INFO: Seed: 1\nDone 1 runs in 0\nlast words'))

    def test_a_hang_in_the_set_up_ends_on_a_line_of_its_own(self):
        status, log = run('printf half; sleep 60', 1, 60)
        self.assertEqual((status, log), (124, b'half\nHANG: no end within 1 s, in its set-up\n'))

    def test_a_hang_at_the_exit_with_the_output_closed(self):
        status, log = run('printf "INFO: Seed: 1\\nDone 1 runs in 0\\n"; exec >&- 2>&-; sleep 60', 60, 1)
        self.assertEqual((status, log), (124, b'INFO: Seed: 1\nDone 1 runs in 0\nHANG: no end within 1 s, at its exit\n'))

    def test_the_inputs_are_not_bounded(self):
        status, log = run('printf "INFO: Seed: 1\\n"; sleep 12; printf "Done 1 runs in 12\\n"', 10, 60)
        self.assertEqual((status, log), (0, b'INFO: Seed: 1\nDone 1 runs in 12\n'))


if __name__ == '__main__':
    unittest.main()
