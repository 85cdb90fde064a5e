#!/usr/bin/env python3
"""Writes the shipped levels and palette, and checks that every level can be won.

Output (relative to the repository root):
  assets/levels/LevelUp.json    bucket lines, in the level sheet layout
  assets/levels/LevelDown.json  box lines, in the level sheet layout
  assets/levels/Game.json       the loop level
  assets/items.json             the palette and template names

Every stage is played by a small model of the board before it is written: a search must find a
winning order of taps, and random tapping must win about as often as the level's place in the
ramp asks. The first level is explored completely: no sequence of taps may lose it.

  tools/make_levels.py            write the files (the same files every run)
  tools/make_levels.py --check    read the shipped files back and check them only
"""

import argparse
import json
import random
import sys
from collections import Counter
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LEVELS = 40
LOOP_LEVEL = 11
SEED = 20240611

FULL = 6          # leaves that fill a box; leaves a bucket holds at most
USABLE_SLOTS = 4  # connector slots before the fifth is bought
MAX_COUPLE_INDEX = 3

PALETTE = [
    # leaf, pot, completion burst
    ("#E5484D", "#9C2B30", "BurstRed"),
    ("#F78C2B", "#A85814", "BurstOrange"),
    ("#FFD23F", "#B38D12", "BurstYellow"),
    ("#4CB860", "#2B7339", "BurstGreen"),
    ("#2EC4C0", "#187C79", "BurstTeal"),
    ("#4A7CF0", "#2A4BA0", "BurstBlue"),
    ("#9A5BD6", "#5F3391", "BurstPurple"),
    ("#F06BB4", "#A3397A", "BurstPink"),
]


@dataclass
class Box:
    colors: list
    couple: bool = False
    secret: bool = False


@dataclass
class Bucket:
    colors: list
    secret: bool = False


@dataclass
class Stage:
    bucket_lines: list  # of lists of Bucket, front first
    box_lines: list     # of lists of Box, front first


# ----------------------------------------------------------------------------------------------
# The board model: taps, then the board settles (every box in the connector draws leaves of its
# colour from the front buckets, most leaves first; full boxes leave; empty front buckets leave).


class Board:
    def __init__(self, stage):
        self.stage = stage
        self.buckets = [[Counter(b.colors) for b in line] for line in stage.bucket_lines]
        self.boxes = stage.box_lines
        # right half (line, index) -> its left half's line
        self.right_halves = {}
        for k, line in enumerate(self.boxes):
            for q, box in enumerate(line):
                if box.couple:
                    self.right_halves[(k + 1, q)] = k

    def start(self):
        box_pos = tuple(0 for _ in self.boxes)
        bucket_pos = tuple(0 for _ in self.buckets)
        fronts = tuple(self._front_key(j, 0) for j in range(len(self.buckets)))
        return (box_pos, bucket_pos, fronts, ())

    def _front_key(self, line, pos):
        if pos >= len(self.buckets[line]):
            return None
        return tuple(sorted(self.buckets[line][pos].elements()))

    def taps(self, state):
        """The taps that are possible now: (first line, couple?) per tappable front box."""
        box_pos, _, _, conn = state
        free = USABLE_SLOTS - len(conn)
        out = []
        for i, line in enumerate(self.boxes):
            q = box_pos[i]
            if q >= len(line):
                continue
            if line[q].couple:
                if box_pos[i + 1] == q and free >= 2:
                    out.append((i, True))
            elif (i, q) in self.right_halves:
                left = self.right_halves[(i, q)]
                if box_pos[left] == q and free >= 2 and (left, True) not in out:
                    out.append((left, True))
            elif free >= 1:
                out.append((i, False))
        return out

    def tap(self, state, action):
        box_pos, bucket_pos, fronts, conn = state
        line, couple = action
        box_pos = list(box_pos)
        conn = list(conn)
        q = box_pos[line]
        left = self.boxes[line][q]
        if couple:
            right = self.boxes[line + 1][q]
            pair = (line, q)
            conn.append((left.colors[-1], len(left.colors), pair))
            conn.append((right.colors[-1], len(right.colors), pair))
            box_pos[line + 1] += 1
        else:
            conn.append((left.colors[-1], len(left.colors), None))
        box_pos[line] += 1
        return self.settle((tuple(box_pos), bucket_pos, fronts, tuple(conn)))

    def settle(self, state):
        box_pos, bucket_pos, fronts, conn = state
        bucket_pos = list(bucket_pos)
        fronts = [Counter(f) if f is not None else None for f in fronts]
        conn = [list(c) for c in conn]
        changed = True
        while changed:
            changed = False
            order = sorted(range(len(conn)), key=lambda i: -conn[i][1])
            for i in order:
                color = conn[i][0]
                while conn[i][1] < FULL:
                    j = next((j for j, f in enumerate(fronts) if f is not None and f[color] > 0), None)
                    if j is None:
                        break
                    take = min(FULL - conn[i][1], fronts[j][color])
                    fronts[j][color] -= take
                    conn[i][1] += take
                    changed = True
                    if sum(fronts[j].values()) == 0:
                        bucket_pos[j] += 1
                        nxt = self._front_key(j, bucket_pos[j])
                        fronts[j] = Counter(nxt) if nxt is not None else None
            full_pairs = {c[2] for c in conn if c[2] is not None and c[1] >= FULL}
            done_pairs = {p for p in full_pairs if all(c[1] >= FULL for c in conn if c[2] == p)}
            kept = [c for c in conn if not ((c[2] is None and c[1] >= FULL) or (c[2] in done_pairs))]
            if len(kept) != len(conn):
                changed = True
                conn = kept
        key_fronts = tuple(tuple(sorted(f.elements())) if f is not None else None for f in fronts)
        return (box_pos, tuple(bucket_pos), key_fronts, tuple(tuple(c) for c in conn))

    def won(self, state):
        box_pos, bucket_pos, _, conn = state
        return (not conn and all(p >= len(l) for p, l in zip(box_pos, self.boxes))
                and all(p >= len(l) for p, l in zip(bucket_pos, self.buckets)))

    def solve(self, limit=200000):
        """A winning list of taps, or None; raises when the search grows past `limit` states."""
        seen = set()
        stack = [(self.start(), [])]
        while stack:
            state, path = stack.pop()
            if self.won(state):
                return path
            if state in seen:
                continue
            seen.add(state)
            if len(seen) > limit:
                raise RuntimeError("search too large")
            for action in self.taps(state):
                stack.append((self.tap(state, action), path + [action]))
        return None

    def never_lost(self):
        """True when every reachable board that is not won still offers a tap."""
        seen = set()
        stack = [self.start()]
        while stack:
            state = stack.pop()
            if state in seen:
                continue
            seen.add(state)
            if self.won(state):
                continue
            actions = self.taps(state)
            if not actions:
                return False
            stack.extend(self.tap(state, a) for a in actions)
        return True

    def random_win_rate(self, rng, plays=120):
        wins = 0
        for _ in range(plays):
            state = self.start()
            while not self.won(state):
                actions = self.taps(state)
                if not actions:
                    break
                state = self.tap(state, rng.choice(actions))
            wins += self.won(state)
        return wins / plays


# ----------------------------------------------------------------------------------------------
# The ramp.


@dataclass
class Plan:
    colors: int
    bucket_lines: int
    box_lines: int
    boxes: int
    prefill: tuple      # (least, most) leaves a box starts with
    spread: float       # how far a leaf may drift from the order its box wants it in
    box_secret: float
    bucket_secret: float
    couples: int
    target: float       # random tapping should win about this often
    ramp: float = 0.0   # 0 at level 1, 1 at the last level


def stage_count(n):
    if n >= 15 and n % 6 == 3:
        return 3
    if n >= 10 and n % 3 == 1:
        return 2
    return 1


def plan_for(n, stage, stages):
    t = (n - 1) / (LEVELS - 1)
    colors = [2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6][n - 1] if n <= 20 else (7 if n <= 30 else 8)
    if stages > 1:
        colors = max(3, colors - 1 - (stage == 0))
    bucket_lines = 2 if n <= 3 else (3 if n <= 11 else 4)
    box_lines = 2 if n <= 2 else (3 if n <= 6 else (4 if n <= 16 else 5))
    boxes = round(6 + 22 * t) if n > 1 else 4
    if stages > 1:
        boxes = max(colors + 2, round(boxes * (0.6 if stages == 2 else 0.5)) + 2 * stage)
    boxes = max(boxes, colors, box_lines)
    prefill = (3, 3) if n == 1 else ((2, 3) if n <= 6 else (1, 3))
    return Plan(
        colors=colors,
        bucket_lines=bucket_lines,
        box_lines=box_lines,
        boxes=boxes,
        prefill=prefill,
        spread=2 + 10 * t,
        box_secret=0 if n < 5 else 0.12 + 0.2 * t,
        bucket_secret=0 if n < 5 else 0.1 + 0.2 * t,
        couples=0 if n < 8 else (1 if n < 20 else 2),
        target=1.0 if n == 1 else max(0.15, 0.9 - 0.9 * t),
        ramp=t,
    )


def tutorial_stage():
    """Level 1: two colours, two box lines of two boxes, two bucket lines. Four boxes fit the
    connector together, so whatever is tapped, every box gets its leaves."""
    box_lines = [[Box([1, 1, 1]), Box([2, 2, 2])], [Box([2, 2, 2]), Box([1, 1, 1])]]
    bucket_lines = [[Bucket([1, 1, 1, 2, 2, 2])], [Bucket([2, 2, 2, 1, 1, 1])]]
    return Stage(bucket_lines, box_lines)


def build_stage(plan, rng):
    # Box colours, each at least once, in the order the boxes are meant to be tapped.
    colors = list(range(1, plan.colors + 1)) + [rng.randint(1, plan.colors) for _ in range(plan.boxes - plan.colors)]
    rng.shuffle(colors)
    boxes = [Box([c] * rng.randint(*plan.prefill)) for c in colors]

    # Deal them round by round over the lines, each round in its own line order.
    lines = [[] for _ in range(plan.box_lines)]
    intended = []
    it = iter(boxes)
    done = False
    while not done:
        order = list(range(plan.box_lines))
        rng.shuffle(order)
        for k in order:
            box = next(it, None)
            if box is None:
                done = True
                break
            lines[k].append(box)
            intended.append(box)

    # Couples: the left half in line k, the right half at the same place of line k + 1.
    for _ in range(plan.couples):
        def is_half(k, q):
            return lines[k][q].couple or (k > 0 and q < len(lines[k - 1]) and lines[k - 1][q].couple)

        options = [(k, q) for k in range(plan.box_lines - 1) for q in range(MAX_COUPLE_INDEX + 1)
                   if q < len(lines[k]) and q < len(lines[k + 1]) and not is_half(k, q) and not is_half(k + 1, q)]
        if options:
            k, q = rng.choice(options)
            lines[k][q].couple = True

    # Secret boxes never stand in front and are never couple halves.
    halves = {id(lines[k][q]) for k in range(plan.box_lines) for q in range(len(lines[k])) if lines[k][q].couple}
    halves |= {id(lines[k + 1][q]) for k in range(plan.box_lines - 1) for q in range(len(lines[k]))
               if lines[k][q].couple}
    hideable = [box for line in lines for q, box in enumerate(line) if q > 0 and id(box) not in halves]
    for box in hideable:
        box.secret = rng.random() < plan.box_secret
    if plan.box_secret > 0 and hideable and not any(b.secret for b in hideable):
        rng.choice(hideable).secret = True

    # The leaves the boxes need, in the order the boxes are meant to be tapped, drifted a little.
    wanted = [box.colors[-1] for box in intended for _ in range(FULL - len(box.colors))]
    keyed = sorted(((i + rng.uniform(0, plan.spread), c) for i, c in enumerate(wanted)))
    leaves = [c for _, c in keyed]

    # Cut them into buckets and deal the buckets over the bucket lines, front first.
    buckets = []
    i = 0
    while i < len(leaves):
        size = rng.randint(4, FULL) if plan.ramp > 0.2 else FULL
        chunk = leaves[i:i + size]
        rng.shuffle(chunk)
        buckets.append(Bucket(chunk))
        i += size
    bucket_lines = [[] for _ in range(plan.bucket_lines)]
    for j, b in enumerate(buckets):
        bucket_lines[j % plan.bucket_lines].append(b)
    hideable = [b for line in bucket_lines for b in line[1:]]
    for b in hideable:
        b.secret = rng.random() < plan.bucket_secret
    if plan.bucket_secret > 0 and hideable and not any(b.secret for b in hideable):
        rng.choice(hideable).secret = True
    return Stage(bucket_lines, lines)


def content_problems(stage):
    """The rules the shipped content keeps beyond the level check (see tests/game)."""
    p = []
    if not 2 <= len(stage.bucket_lines) <= 4:
        p.append("bucket lines")
    if len(stage.box_lines) > 5:
        p.append("box lines")
    if any(not line for line in stage.bucket_lines + stage.box_lines):
        p.append("empty line")
    if any(line[0].secret for line in stage.bucket_lines + stage.box_lines if line):
        p.append("secret in front")
    return p


def make_stage(n, s, stages, rng):
    if n == 1:
        stage = tutorial_stage()
        board = Board(stage)
        assert board.never_lost(), "the tutorial board can be lost"
        return stage, 1.0
    plan = plan_for(n, s, stages)
    best = None
    for attempt in range(400):
        stage = build_stage(plan, rng)
        if content_problems(stage):
            continue
        board = Board(stage)
        try:
            if board.solve() is None:
                continue
        except RuntimeError:
            continue
        rate = board.random_win_rate(rng)
        score = abs(rate - plan.target)
        if best is None or score < best[0]:
            best = (score, stage, rate)
        if score < 0.08 or (attempt >= 24 and best is not None):
            break
    if best is None:
        raise SystemExit(f"no winnable board found for level {n} stage {s + 1}")
    return best[1], best[2]


# ----------------------------------------------------------------------------------------------
# The level sheet layout.


def piece_text(colors, mark):
    return "-".join([str(c) for c in colors] + ([mark] if mark else []))


def trim(row):
    while row and row[-1] == "":
        row.pop()
    return row


def write_pages(levels):
    up, down = [], []
    for n, stages in enumerate(levels, start=1):
        for s, stage in enumerate(stages, start=1):
            depth = max(len(line) for line in stage.bucket_lines)
            up.append([f"Level-{n}-{s}", "", f"{len(stage.bucket_lines)}x{depth}"])
            # Back to front: the block's last row holds the front buckets.
            for r in range(depth):
                row = []
                for line in stage.bucket_lines:
                    j = depth - 1 - r
                    row.append(piece_text(line[j].colors, "S" if line[j].secret else "") if j < len(line) else "")
                up.append(trim(row))
            depth = max(len(line) for line in stage.box_lines)
            down.append([f"Level-{n}-{s}", "", f"{len(stage.box_lines)}x{depth}"])
            for r in range(depth):
                row = []
                for line in stage.box_lines:
                    if r < len(line):
                        b = line[r]
                        row.append(piece_text(b.colors, "S" if b.secret else ("C" if b.couple else "")))
                    else:
                        row.append("")
                down.append(trim(row))
    return up, down


def dump_values(rows):
    body = ",\n".join("    " + json.dumps(r, ensure_ascii=False) for r in rows)
    return '{\n  "values": [\n' + body + "\n  ]\n}\n"


def read_pages(up_rows, down_rows):
    """Reads the pages back (front first) the way the game's parser does, for --check."""
    def blocks(rows):
        out = {}
        k = 0
        while k < len(rows):
            row = rows[k]
            if row and "Level" in row[0]:
                _, lv, st = row[0].split("-")[:3]
                count = int(row[2].split("x")[0])
                lines = [[] for _ in range(count)]
                k += 1
                while k < len(rows) and not (rows[k] and "Level" in rows[k][0]):
                    for i, cell in enumerate(rows[k]):
                        if cell and "!" not in cell:
                            lines[i].append(cell)
                    k += 1
                out[(int(lv), int(st))] = lines
            else:
                k += 1
        return out

    def piece(cell):
        tokens = cell.split("-")
        secret = "S" in tokens
        couple = not secret and "C" in tokens
        return [int(t) for t in tokens if t not in ("S", "C")], secret, couple

    ups, downs = blocks(up_rows), blocks(down_rows)
    levels = {}
    for (lv, st), lines in ups.items():
        bucket_lines = [[Bucket(*piece(c)[:2]) for c in reversed(line)] for line in lines]
        box_lines = []
        for line in downs.get((lv, st), []):
            row = []
            for c in line:
                colors, secret, couple = piece(c)
                row.append(Box(colors, couple, secret))
            box_lines.append(row)
        levels.setdefault(lv, {})[st] = Stage(bucket_lines, box_lines)
    return [[levels[lv][st] for st in sorted(levels[lv])] for lv in sorted(levels)]


def check(levels):
    ok = True
    for n, stages in enumerate(levels, start=1):
        for s, stage in enumerate(stages, start=1):
            board = Board(stage)
            problems = content_problems(stage)
            if n == 1 and not board.never_lost():
                problems.append("the tutorial can be lost")
            try:
                if board.solve() is None:
                    problems.append("cannot be won")
            except RuntimeError:
                problems.append("search too large to decide")
            if problems:
                ok = False
                print(f"Level {n} stage {s}: {', '.join(problems)}", file=sys.stderr)
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="check the shipped files only")
    parser.add_argument("--root", type=Path, default=ROOT, help="repository root")
    args = parser.parse_args()
    level_dir = args.root / "assets" / "levels"

    if args.check:
        up = json.loads((level_dir / "LevelUp.json").read_text())["values"]
        down = json.loads((level_dir / "LevelDown.json").read_text())["values"]
        levels = read_pages(up, down)
        ok = check(levels)
        print(f"{len(levels)} levels checked: {'all can be won' if ok else 'problems found'}")
        return 0 if ok else 1

    rng = random.Random(SEED)
    levels = []
    for n in range(1, LEVELS + 1):
        stages = []
        count = stage_count(n)
        for s in range(count):
            stage, rate = make_stage(n, s, count, rng)
            stages.append(stage)
            colors = len({b.colors[-1] for line in stage.box_lines for b in line})
            boxes = sum(len(line) for line in stage.box_lines)
            print(f"Level {n:2} stage {s + 1}: {colors} colours, {len(stage.bucket_lines)} bucket lines, "
                  f"{len(stage.box_lines)} box lines, {boxes} boxes, random tapping wins {rate:.0%}")
        levels.append(stages)

    level_dir.mkdir(parents=True, exist_ok=True)
    up, down = write_pages(levels)
    (level_dir / "LevelUp.json").write_text(dump_values(up))
    (level_dir / "LevelDown.json").write_text(dump_values(down))
    (level_dir / "Game.json").write_text(dump_values([["Setting", "Value"], ["Loop Level", str(LOOP_LEVEL)]]))
    items = {
        "colorData": [{"id": i + 1, "leaf": leaf, "pot": pot, "particle": burst}
                      for i, (leaf, pot, burst) in enumerate(PALETTE)],
        "bucketObjectTemplate": "Bucket",
        "containerObjectTemplate": "Box",
        "leafObjectTemplate": "Leaf",
    }
    (args.root / "assets" / "items.json").write_text(json.dumps(items, indent=2) + "\n")
    return 0 if check(read_pages(up, down)) else 1


if __name__ == "__main__":
    sys.exit(main())
