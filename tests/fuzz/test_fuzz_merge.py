#!/usr/bin/env python3
"""Tests of scripts/fuzz_merge.py, the fuzz merge's order, choice and swap;
run by tests/fuzz/test-fuzz-script."""

import hashlib
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location('fuzz_merge', os.path.join(here, '..', '..', 'scripts', 'fuzz_merge.py'))
fuzz_merge = importlib.util.module_from_spec(spec)
spec.loader.exec_module(fuzz_merge)


def sha1(data):
    return hashlib.sha1(data).hexdigest()


def plant(folder, files):
    """Creates the files, a list of (name, bytes), in that order."""
    os.makedirs(folder, exist_ok=True)
    for name, data in files:
        with open(os.path.join(folder, name), 'wb') as file:
            file.write(data)


def control_of(path):
    """The counts and the bytes of each input that a control file names."""
    with open(path, 'rb') as file:
        lines = file.read().split(b'\n')
    count, seeds = int(lines[0]), int(lines[1])
    contents = []
    for name in lines[2:2 + count]:
        with open(name, 'rb') as file:
            contents.append(file.read())
    return count, seeds, contents


class Order(unittest.TestCase):
    def test_the_bytes_decide_the_order_not_the_names_or_the_listing(self):
        seeds = [b'zz', b'a', b'y']
        inputs = [b'bb', b'ab', b'c', b'ab', b'dddd', b'ba']
        orders = []
        with tempfile.TemporaryDirectory() as work:
            # The same bytes under other names, made in the other order and
            # split otherwise between the folders.
            plant(os.path.join(work, 'one', 'seeds'), [(f's{i}', data) for i, data in enumerate(seeds)])
            plant(os.path.join(work, 'one', 'corpus'), [(f'{i}', data) for i, data in enumerate(inputs[:3])])
            plant(os.path.join(work, 'one', 'kept'), [(f'k{i}', data) for i, data in enumerate(inputs[3:])])
            plant(os.path.join(work, 'two', 'seeds'), [(f'{9 - i}', data) for i, data in reversed(list(enumerate(seeds)))])
            plant(os.path.join(work, 'two', 'corpus'), [(f'x{i}', data) for i, data in reversed(list(enumerate(inputs)))])
            os.makedirs(os.path.join(work, 'two', 'kept'))
            for run in ('one', 'two'):
                control = os.path.join(work, run + '.control')
                fuzz_merge.write_order(os.path.join(work, run), control, 'seeds', ['corpus', 'kept'])
                orders.append(control_of(control))
        key = lambda data: (len(data), sha1(data))
        expected = (9, 3, sorted(seeds, key=key) + sorted(inputs, key=key))
        self.assertEqual(orders[0], expected)
        self.assertEqual(orders[1], expected)

    def test_the_replay_runs_the_inputs_in_the_merge_order(self):
        seeds = [b'zz', b'a', b'y']
        inputs = [b'fire', b'arm!', b'c', b'dd']
        with tempfile.TemporaryDirectory() as work:
            plant(os.path.join(work, 'seeds'), [(f's{i}', data) for i, data in enumerate(seeds)])
            plant(os.path.join(work, 'corpus'), [(f'c{i}', data) for i, data in enumerate(inputs)])
            control = os.path.join(work, 'control')
            fuzz_merge.write_order(work, control, 'seeds', ['corpus'])
            listed = subprocess.run([sys.executable, spec.origin, 'sequence', 'seeds', 'corpus'], cwd=work,
                                    check=True, stdout=subprocess.PIPE).stdout
            self.assertTrue(listed.endswith(b'\0'))
            names = listed[:-1].split(b'\0')
            self.assertTrue(all(name.startswith((b'seeds/', b'corpus/')) for name in names))
            contents = []
            for name in names:
                with open(os.path.join(work, os.fsdecode(name)), 'rb') as file:
                    contents.append(file.read())
            self.assertEqual(contents, control_of(control)[2])

    def test_a_name_with_a_line_break_is_refused(self):
        with tempfile.TemporaryDirectory() as work:
            plant(os.path.join(work, 'seeds'), [('s', b's')])
            plant(os.path.join(work, 'corpus'), [('two\nlines', b'x')])
            with self.assertRaisesRegex(fuzz_merge.Refused, 'two\\\\nlines.*line break'):
                fuzz_merge.write_order(work, os.path.join(work, 'control'), 'seeds', ['corpus'])


class Choose(unittest.TestCase):
    # Seeds s (features 1, 2); inputs a, b, c, d with the features that
    # libFuzzer recorded for each, the ones no input before it reached.
    files = [('s', b'seed'), ('a', b'a'), ('b', b'bb'), ('c', b'cc'), ('d', b'ddd')]

    def control(self, work, names, features):
        plant(work, self.files)
        control = os.path.join(work, 'control')
        with open(control, 'w') as file:
            file.write(f'{len(names)}\n1\n')
            file.writelines(os.path.join(work, name) + '\n' for name in names)
            for i, recorded in enumerate(features):
                file.write(f'STARTED {i} 1\n')
                if recorded is not None:
                    file.write(' '.join(['FT', str(i)] + [str(f) for f in recorded]) + f'\nCOV {i}\n')
        os.makedirs(os.path.join(work, 'out'))
        return control

    def in_order(self):
        """The names of the inputs in the order they must run in."""
        inputs = sorted(self.files[1:], key=lambda file: (len(file[1]), sha1(file[1])))
        return ['s'] + [name for name, _ in inputs]

    def test_keeps_each_input_that_reached_a_feature_first(self):
        with tempfile.TemporaryDirectory() as work:
            names = self.in_order()
            # bb and cc reach 4; the one run first recorded it. ddd reached
            # only what the seed had.
            recorded = {'s': [1, 2], 'a': [3], names[2]: [4], names[3]: [], 'd': [2]}
            control = self.control(work, names, [recorded[name] for name in names])
            fuzz_merge.choose(control, os.path.join(work, 'out'))
            self.assertEqual(sorted(os.listdir(os.path.join(work, 'out'))),
                             sorted([sha1(b'a'), sha1(dict(self.files)[names[2]])]))

    def test_refuses_a_control_file_out_of_order_or_with_an_input_that_did_not_end(self):
        names = self.in_order()
        cases = [
            ('two of a size in the other order', names[:2] + [names[3], names[2]] + names[4:], [[1]] * 5),
            ('no features for one input', names, [[1], [3], None, [4], []]),
        ]
        for what, order, features in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as work:
                control = self.control(work, order, features)
                with self.assertRaises(fuzz_merge.Refused):
                    fuzz_merge.choose(control, os.path.join(work, 'out'))
                self.assertEqual(os.listdir(os.path.join(work, 'out')), [])


class Swap(unittest.TestCase):
    def test_the_folders_change_places(self):
        with tempfile.TemporaryDirectory() as work:
            new, old = os.path.join(work, '.new'), os.path.join(work, 'corpus')
            plant(new, [('n1', b'1'), ('n2', b'2')])
            plant(old, [('o1', b'1')])
            fuzz_merge.swap(new, old)
            self.assertEqual(sorted(os.listdir(old)), ['n1', 'n2'])
            self.assertEqual(os.listdir(new), ['o1'])


if __name__ == '__main__':
    unittest.main()
