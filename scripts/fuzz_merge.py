#!/usr/bin/env python3
"""The steps of scripts/fuzz that are not libFuzzer's: the order in which the
replay and the merge run the inputs, and the merge's choice.

libFuzzer runs the inputs one after another in one process. What one input
does can depend on those run before it, and libFuzzer's merge records for
each input only the features that no input before it reached: so a replay's
verdict and a merge's choice follow the order in which the inputs run.
libFuzzer itself sorts them by size alone, ties left in the order the
filesystem listed the files. So the order is made here instead, one that the
inputs' bytes alone decide: the seeds first, then the other inputs, each
group by size, then SHA-1, then name.

  sequence SEEDS [FOLDER...]
      Writes to standard output the inputs of the folders SEEDS and FOLDER,
      in that order, each path as given followed by a NUL byte: the order of
      the replay.
  order ROOT CONTROL SEEDS FOLDER...
      Writes libFuzzer's control file CONTROL: first the seeds (the inputs
      of the folder SEEDS), then the inputs of the FOLDERs, each group by
      size, then SHA-1, then name. The folders are given relative to ROOT,
      and the control file names the inputs by ROOT/ and that path.
  choose CONTROL OUTPUT
      Reads the features that libFuzzer recorded in CONTROL and copies into
      the folder OUTPUT, each named by its SHA-1, every input after the
      seeds that reached a feature which no input run before it reached:
      libFuzzer's one greedy pass, smaller inputs first, with ties broken by
      SHA-1. Refuses a control file that does not name the inputs in that
      order or lacks the features of one of them.
  swap NEW OLD
      Puts the folder NEW in the place of the folder OLD, and the old one at
      NEW, in one step where the filesystem can (a complete folder stands at
      OLD at every moment).

The inputs of a folder are its plain files whose names do not begin with a
dot. A name with a line break is refused: the control file is read line by
line and could not carry it.
"""

import ctypes
import errno
import hashlib
import os
import shutil
import sys


class Refused(Exception):
    pass


def inputs_of(folder):
    """The paths of the folder's inputs."""
    with os.scandir(folder) as entries:
        paths = [entry.path for entry in entries
                 if not entry.name.startswith('.') and entry.is_file(follow_symlinks=False)]
    for path in paths:
        if '\n' in path:
            raise Refused(f'{path!r}: a name with a line break cannot stand in the merge\'s control file')
    return paths


def digest(path):
    with open(path, 'rb') as file:
        return hashlib.sha1(file.read()).hexdigest()


def key(path):
    """Where an input runs among those of its group: by size, then SHA-1,
    then name (the name decides only between inputs of the same bytes)."""
    return (os.path.getsize(path), digest(path), os.fsencode(path))


def run_order(seeds, folders):
    """The inputs of the folders in the order they run in, and how many of
    them are seeds."""
    first = sorted(inputs_of(seeds), key=key)
    if not first:
        raise Refused(f'{seeds} holds no seeds')
    rest = []
    for folder in folders:
        rest += inputs_of(folder)
    return first + sorted(rest, key=key), len(first)


def write_sequence(seeds, folders):
    names, _ = run_order(seeds, folders)
    sys.stdout.buffer.write(b''.join(os.fsencode(name) + b'\0' for name in names))


def write_order(root, control, seeds, folders):
    names, seed_count = run_order(os.path.join(root, seeds), [os.path.join(root, folder) for folder in folders])
    with open(control, 'wb') as file:
        file.write(b'%d\n%d\n' % (len(names), seed_count))
        for name in names:
            file.write(os.fsencode(name) + b'\n')


def read_control(control):
    """The names of the control file, how many of them are seeds, and the
    features recorded for each input that ran to its end."""
    with open(control, 'rb') as file:
        lines = file.read().split(b'\n')
    try:
        count, seeds = int(lines[0]), int(lines[1])
    except (IndexError, ValueError):
        raise Refused(f'{control} does not begin with the counts of a control file')
    names = [os.fsdecode(name) for name in lines[2:2 + count]]
    if len(names) != count or not 0 < seeds <= count:
        raise Refused(f'{control} names {len(names)} inputs, not {count}')
    features = {}
    for line in lines[2 + count:]:
        fields = line.split()
        if fields and fields[0] == b'FT':
            features[int(fields[1])] = set(map(int, fields[2:]))
    return names, seeds, features


def choose(control, output):
    names, seeds, features = read_control(control)
    for group in (names[:seeds], names[seeds:]):
        keys = [key(name) for name in group]
        if keys != sorted(keys):
            raise Refused(f'{control} does not name the inputs in the order they must run in (by size, then SHA-1)')
    missing = [name for i, name in enumerate(names) if i not in features]
    if missing:
        raise Refused(f'{control}: no features recorded for ' + ', '.join(missing))
    known = set().union(*(features[i] for i in range(seeds)))
    for i in range(seeds, len(names)):
        new = features[i] - known
        if new:
            known |= new
            shutil.copyfile(names[i], os.path.join(output, digest(names[i])))


RENAME_EXCHANGE = 2
AT_FDCWD = -100


def swap(new, old):
    libc = ctypes.CDLL(None, use_errno=True)
    renameat2 = getattr(libc, 'renameat2', None)
    if renameat2 is not None:
        if renameat2(AT_FDCWD, os.fsencode(new), AT_FDCWD, os.fsencode(old), RENAME_EXCHANGE) == 0:
            return
        code = ctypes.get_errno()
        if code not in (errno.EINVAL, errno.ENOSYS, errno.EOPNOTSUPP):
            raise OSError(code, os.strerror(code), old)
    # A filesystem that cannot exchange two names: the old folder goes aside
    # and the new one takes its place, two renames; in between the old one is
    # whole beside its place.
    aside = new + '.old'
    os.rename(old, aside)
    os.rename(new, old)
    os.rename(aside, new)


def main(arguments):
    try:
        if len(arguments) >= 2 and arguments[0] == 'sequence':
            write_sequence(arguments[1], arguments[2:])
        elif len(arguments) >= 4 and arguments[0] == 'order':
            write_order(arguments[1], arguments[2], arguments[3], arguments[4:])
        elif len(arguments) == 3 and arguments[0] == 'choose':
            choose(arguments[1], arguments[2])
        elif len(arguments) == 3 and arguments[0] == 'swap':
            swap(arguments[1], arguments[2])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except Refused as refusal:
        print(refusal, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
