#!/usr/bin/env bash
# Runs two builds of tolvane-cli side by side and prints every difference in
# what a user sees: stdout, stderr, the exit code, the ROM's bytes after the
# run, and every other file the run left beside the ROM (trainer files,
# patches, sprites, temporary files), by name and bytes. Backups in
# tolvane-backups/ have time stamps in their names: they are compared by
# number and bytes. For every game code the sample-ROM builder takes, the ROM
# is made by NEW_CLI's sample-rom and the inputs (edited dumps, party texts,
# trainer files, ROMs with edits) from NEW_CLI's output; each command runs on
# a copy of its own for each binary, from folders that give both the same
# relative paths (messages name the files).
#
# The cases, by command; those that write run with and without --dry-run
# where the command has it:
# - dump, info, list, show: the sample ROM as they print it.
# - apply: the unchanged dump and edited ones (levels, names, numbers in
#   other forms, syntax errors at known places, keys given twice, deep
#   nesting, wrong types, unknown keys, parties that outgrow their bytes),
#   --repoint where a party grows, and from standard input.
# - batch: levels added, scaled then added, clamped; AI values and flags; on
#   the whole list, on ranges (one to the list's end), classes and names;
#   one that changes nothing and one that matches no trainer; refused: a
#   range past the list, and (once, as they are refused before the ROM is
#   read) nothing to do, ranges reversed, empty or not hexadecimal, levels,
#   values and flags out of range or malformed, a scale given twice, an
#   unknown option. Written runs keep a backup unless they say --no-backup.
# - party: the text printed for trainers of every kind (no party, a party
#   type or pointer the editor cannot read, numbers beyond the lists, spare
#   words); set from text: its own text, edited levels, another trainer's, a
#   shared party, spare words, the loose form team builders write, names by
#   number, texts that grow the party (refused, then --repoint), onto a
#   trainer without a party or with a bad pointer, from standard input; and
#   refused: an unknown species (with and without --dry-run), then once each
#   an unknown attack, item or line, seven members, level 101, an empty
#   text, a missing file, a bad index, --dry-run without a file.
# - export: .tvd files of trainers of every kind, to a file and to standard
#   output; refused: onto the ROM itself, into a missing folder, a bad index.
#   import (no --dry-run): the files export wrote, into trainers (a larger
#   party, its own, spare words, one it outgrows, refused and with
#   --repoint, a shared party, none, a bad pointer), with a backup, and a
#   file with another class name and money rate with and without
#   --class-data; refused: a class the ROM does not list, files cut short,
#   one byte too long, a header only, too short for one, seven members,
#   party type 5, empty, missing, a bad index.
# - patch: IPS and BPS of a ROM with edits, to a file and to standard
#   output, of a longer and a shorter ROM (IPS refuses the longer) and of the
#   same ROM; refused: standard output without --format, a name of another
#   type, a --format of another type, a missing ROM, a missing folder; and
#   --format beside a file name.
# - sprite: PNGs of the first, trainer 007's and the last sprite, to a file
#   and to standard output; refused: past the last, negative, not a number,
#   onto the ROM itself, into a missing folder.
# Codes named after the two programs replace the default list (every code
# the builder takes). The codes in `full` run every case; the others run the
# cases named in `quick`, which cover what differs between games (names,
# layouts, record sizes), and no patches, which do not depend on the game.
# Exits 0 when every run matched, 1 on any difference.
#
#   scripts/compare-cli.sh OLD_CLI NEW_CLI [CODE...]
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_CLI NEW_CLI [CODE[:VERSION]...]" >&2
  exit 2
fi
old="$(realpath "$1")"
new="$(realpath "$2")"
shift 2
for b in "$old" "$new"; do
  [ -x "$b" ] || { echo "$b is not a program" >&2; exit 2; }
done

# The interpreter itself, not a version manager's wrapper that starts it:
# the inputs of every code are made with it.
python="$(python3 -c 'import sys; print(sys.executable)')" || exit 2

# Every game code and region letter with a profile; a version after the
# colon where the profiles differ by it.
codes=("$@")
if [ ${#codes[@]} -eq 0 ]; then
  codes=(BPRE BPRE:1 BPRJ BPRJ:1 BPRI BPRS BPRF BPRD
         BPGE BPGE:1 BPGJ BPGI BPGS BPGF BPGD
         AXVE AXVE:1 AXVE:2 AXVJ AXVI AXVS AXVF AXVD
         AXPE AXPJ AXPI AXPS AXPF AXPD
         BPEE BPEJ BPEI BPES BPEF BPED)
fi

# Codes that run every case; the others run the cases in `quick`, which
# cover what differs between games (names, layouts, record sizes).
full=" BPRE BPRJ AXVE AXVJ BPEE BPEJ BPGF AXPD "
quick=" unchanged levels one-level-in-place numbers names names-refused wrong-types unknown-keys
 syntax-missing-comma syntax-number-at-line-end duplicate-key too-deep party-grows parties-grow
 batch-levels party-print-001 party-text-levels export import-class-data sprite "

# Starting programs is most of what a comparison costs on a busy machine:
# each starts as few as it can (the two binaries, at the same time; one
# diff; copies of the ROM only where the last run changed it), and the work
# folder is in memory where there is one.
work="$(mktemp -d -p /dev/shm 2> /dev/null || mktemp -d)"
trap 'rm -rf "$work"' EXIT
shopt -s nullglob dotglob

# One difference: what differs, and how (a file in $box/old and $box/new).
differ() {
  local label="$1" what="$2" command="$3"
  differences=$((differences + 1))
  echo "== $label: $what differs ($command)"
  local a="old/$what" b="new/$what"
  if [ ! -f "$a" ] || [ ! -f "$b" ]; then
    return
  elif [[ "$what" == out || "$what" == err || "$what" == code ]]; then
    diff <(head -c 4000 "$a") <(head -c 4000 "$b") | head -20
  else
    cmp -l "$a" "$b" 2>&1 | head -5
  fi
}

# Gives each side's folder back its state before a run: the sample ROM
# alone. Only what the last run changed is undone: files it left are
# removed, and the ROM copied again when its time is not the sample's (each
# copy keeps the sample's time, which a write changes).
restore_folders() {
  local side file stale=() copies=()
  for side in old new; do
    [ -d "$box/$side/run" ] || mkdir "$box/$side/run"
    for file in "$box/$side/run/"*; do
      [ "$file" = "$box/$side/run/rom.gba" ] || stale+=("$file")
    done
    file="$box/$side/run/rom.gba"
    if [ -L "$file" ] || [ ! -f "$file" ] || [ "$file" -nt "$rom" ] || [ "$file" -ot "$rom" ]; then
      copies+=("$file")
    fi
  done
  [ ${#stale[@]} -eq 0 ] || rm -rf "${stale[@]}"
  for file in "${copies[@]}"; do
    cp -p --remove-destination "$rom" "$file" &
  done
  wait
}

# Runs one command with both binaries, each in its folder holding a copy of
# the sample ROM; the command's arguments name the ROM as rom.gba and the
# inputs as ../cases/NAME. `stdin` is a file fed to both, or /dev/null.
# Compared: stdout, stderr, the exit code, the ROM and every other file the
# run left in its folder, by name and bytes; backups by number and bytes.
compare() {
  local label="$1" stdin="$2"
  shift 2
  restore_folders
  # The two sides run at the same time, each in its own folder.
  cd "$box/old/run" || exit 2
  "$old" "$@" < "$stdin" > ../out 2> ../err &
  local pid=$!
  cd "$box/new/run" || exit 2
  "$new" "$@" < "$stdin" > ../out 2> ../err
  echo $? > ../code
  wait "$pid"
  echo $? > "$box/old/code"
  cd "$box" || exit 2
  runs=$((runs + 1))
  local line what
  if ! diff -rq -x cases -x tolvane-backups old new > report; then
    while read -r line; do
      if [[ "$line" == "Files old/"* ]]; then
        what="${line#Files old/}"
        differ "$label" "${what%% and new/*}" "$*"
      else
        differ "$label" "the files written (${line})" "$*"
      fi
    done < report
  fi
  local olds=(old/run/tolvane-backups/*) news=(new/run/tolvane-backups/*) k
  if [ ${#olds[@]} -ne ${#news[@]} ]; then
    differ "$label" "the number of backups (${#olds[@]} and ${#news[@]})" "$*"
  else
    for k in "${!olds[@]}"; do
      cmp -s "${olds[k]}" "${news[k]}" || differ "$label" "${olds[k]#old/}" "$*"
    done
  fi
}

# Whether the game code being compared runs the case NAME.
wanted() {
  [[ "$full" == *" $entry "* || "$quick" == *[[:space:]]"$1"[[:space:]]* ]]
}

# NAME STDIN ARGS...: the case, when the code runs it.
once() {
  local name="$1" stdin="$2"
  shift 2
  wanted "$name" || return 0
  compare "$entry $name" "$stdin" "$@"
}

# NAME STDIN ARGS...: the case with --dry-run, then as it writes.
dry_and_real() {
  local name="$1" stdin="$2"
  shift 2
  wanted "$name" || return 0
  compare "$entry $name dry" "$stdin" "$@" --dry-run
  compare "$entry $name" "$stdin" "$@"
}

# The edited files, made from the dump with python: each a case name and the
# text of the file.
make_cases() {
  local dump="$1" out="$2"
  "$python" - "$dump" "$out" <<'EOF'
import json
import sys

dump_path, out = sys.argv[1], sys.argv[2]
text = open(dump_path, encoding="utf-8").read()
trainers = json.loads(text)

def write(name, content):
    data = content if isinstance(content, bytes) else content.encode("utf-8")
    with open(f"{out}/{name}.json", "wb") as f:
        f.write(data)

def script(values, indent=2):
    return json.dumps(values, indent=indent, ensure_ascii=False)

def copy():
    return json.loads(text)

def with_party(t):
    return [k for k, tr in enumerate(t) if tr["party"]]

write("unchanged", text)
write("unchanged-compact", json.dumps(trainers, separators=(",", ":"), ensure_ascii=False))
write("unchanged-ascii", json.dumps(trainers, indent=1))

# Every level below 100 raised by one, as a script writes the file, and in
# the dump's own layout (one level edited in place).
t = copy()
for tr in t:
    for m in tr["party"]:
        if m["level"] < 100:
            m["level"] += 1
write("levels", script(t))
first = text.find('"level": ')
end = first + len('"level": ')
while text[end].isdigit():
    end += 1
level = int(text[first + 9:end])
write("one-level-in-place", text[:first + 9] + str(min(level + 1, 100)) + text[end:])
write("level-too-high", text[:first + 9] + "101" + text[end:])
write("level-as-float", text[:first + 9] + str(level) + ".0" + text[end:])
write("level-as-text", text[:first + 9] + '"' + str(level) + '"' + text[end:])
write("level-huge", text[:first + 9] + "99999999999999999999999" + text[end:])
write("level-minus-zero", text[:first + 9] + "-0" + text[end:])

# Numbers of every kind changed in every trainer, some out of their ranges.
t = copy()
for k, tr in enumerate(t):
    tr["music"] = (tr["music"] + 1) % 128
    tr["moneyRate"] = tr["moneyRate"] % 255 + 1
    tr["items"][k % 4] = k % 3
    for m in tr["party"]:
        m["ai"] = (m["ai"] + 7) % 256
        if "heldItem" in m:
            m["heldItem"] = (m["heldItem"] + 1) % 5
        if "attacks" in m:
            m["attacks"][k % 4] = m["attacks"][0]
write("numbers", script(t))
t = copy()
for k, tr in enumerate(t):
    tr["sprite"] += 300 if k % 5 == 0 else 1
    tr["unknown"] = tr["unknown"] + (70000 if k % 2 else -1)
write("numbers-out-of-range", script(t, 4))

# Names and texts.
t = copy()
named = [k for k, tr in enumerate(t) if tr["name"]]
t[named[0]]["name"] = "JOE"
t[named[1]]["className"] = "RIVAL"
t[named[2]]["gender"] = "F" if t[named[2]]["gender"] == "M" else "M"
write("names", script(t))
t = copy()
t[named[0]]["name"] = "A VERY LONG NAME INDEED"
t[named[1]]["name"] = "Snowman \u2603"
t[named[2]]["name"] = "Male \u2642"
t[named[3]]["name"] = ""
t[named[4]]["gender"] = "X"
write("names-refused", script(t))

# A few entries only, by hexadecimal index, and the refusals of indexes.
few = [dict(trainers[1]), dict(trainers[2])]
few[0]["index"] = "0x001"
few[1]["index"] = "002"
few[0]["name"] = "BOB"
write("few-hex-index", script(few))
write("index-missing", script([{k: v for k, v in trainers[1].items() if k != "index"}]))
write("index-outside", script([dict(trainers[1], index=99999)]))
write("index-twice", script([trainers[1], trainers[1]]))
write("not-objects", "[1, \"two\", null, [3]]")
write("not-a-list", "{\"index\": 1}")
write("empty-list", "[]")
write("many-problems", json.dumps([5] * 250))

# Wrong types and unknown keys.
t = copy()
p = with_party(t)
t[p[0]]["party"][0]["level"] = "5"
t[p[1]]["items"] = 7
t[p[2]]["party"] = {"species": 1}
t[1]["doubleBattle"] = True
write("wrong-types", script(t))
t = copy()
t[1]["colour"] = "red"
t[p[0]]["party"][0]["nickname"] = "Rex"
write("unknown-keys", script(t))
t = copy()
t[1]["partyOffset"] = "123456"
write("party-offset", script(t))

# Syntax errors at known places: a missing comma after a text, after a number
# at the end of its line, an unclosed list, a stray character, bad UTF-8.
lines = text.split("\n")
broken = list(lines)
broken[3] = broken[3].rstrip(",")          # "id": "000" without its comma
write("syntax-missing-comma", "\n".join(broken))
broken = list(lines)
broken[2] = broken[2].rstrip(",")          # "index": 0 without its comma
write("syntax-number-at-line-end", "\n".join(broken))
broken = list(lines)
broken[2] = broken[2].rstrip(",") + " 5,"  # two numbers in a row
write("syntax-two-numbers", "\n".join(broken))
write("syntax-number-key", "[{1\n}]")
write("syntax-unclosed", text[:text.rfind("]")])
write("syntax-trailing-comma", text[:text.rfind("]")].rstrip() + ",\n]\n")
write("syntax-trailing-text", text + "x")
write("syntax-bad-literal", text.replace('"doubleBattle": 0', '"doubleBattle": nul', 1))
write("syntax-bad-utf8", b"[{\"index\": 1, \"name\": \"J\xc3\"}]")
write("syntax-control-character", "[{\"index\": 1,\n \"name\": \"J\toe\"}]")
write("syntax-crlf", text.replace("\n", "\r\n")[:-30] + "@")
write("syntax-empty", "")
write("syntax-open", "[")
write("syntax-float-overflow", "[{\"index\": -0}, {\"index\": 1e400}]")
write("syntax-bom", "\ufeff[]")
write("syntax-long-token", "[\"" + "x" * 100000)

# Keys given twice, nesting too deep.
write("duplicate-key", text.replace('"music": ', '"music": 3, "music": ', 1))
write("duplicate-keys", "[{\"index\": 1, \"name\": \"A\", \"name\": [1], \"party\": 1, \"party\": {}}]")
write("duplicate-key-then-syntax", "[{\"index\": 1, \"index\": 2}, ]")
write("too-deep", "[" * 100 + "]" * 100)
write("too-deep-unclosed", "[" * 100000)
write("deep-32", "[" * 32 + "]" * 32)
nested = "[{\"index\": 1, \"name\": " + "{\"a\": [1, 2, 3, " * 10 + "0" + "]}" * 10 + "}]"
write("nested-name", nested)
write("escapes", "[{\"index\": 1, \"name\": \"\\u004aOE\"}, {\"index\": 2, \"name\": \"\\ud800\"}]")

# A party that outgrows its bytes: a member added to a trainer with a party
# of its own, and the count of a shared party raised.
t = copy()
grown = None
for k in p:
    tr = t[k]
    if 0 < tr["partyCount"] < 6 and tr["partyType"] in (0, 1, 2, 3):
        grown = k
        break
if grown is not None:
    tr = t[grown]
    tr["party"].append(dict(tr["party"][-1]))
    tr["partyCount"] += 1
    write("party-grows", script(t))
    t2 = copy()
    t2[grown]["partyType"] = 3
    for m in t2[grown]["party"]:
        m.setdefault("heldItem", 1)
        m.setdefault("attacks", [1, 2, 3, 4])
    write("party-type-grows", script(t2))
t = copy()
for k in p[:3]:
    tr = t[k]
    if tr["partyCount"] < 6:
        tr["party"].append(dict(tr["party"][-1], level=50))
        tr["partyCount"] += 1
write("parties-grow", script(t))
t = copy()
t[p[0]]["partyCount"] = 1
t[p[0]]["party"] = t[p[0]]["party"][:1]
t[p[0]]["party"][0]["species"] = 0
write("party-shrinks-species-0", script(t))
EOF
}


# The other inputs of a code's cases, in $box/cases: party texts, trainer
# files and modified ROMs, made from NEW_CLI's output for the sample ROM; and
# the numbers the cases use (classes, the list's end, sprites). Fails when
# that output is not what they are made from.
make_inputs() {
  local c="$box/cases" t numbers
  for t in 001 002 007 00B; do
    "$new" party "$rom" "$t" > "$c/party-$t.txt"
  done
  for t in 001 006 007 00A; do
    "$new" export "$rom" "$t" "$c/t$t.tvd"
  done
  # A ROM with edits for the patches (and a longer and a shorter one, below).
  if wanted patch-ips; then
    cp "$rom" "$c/edited.gba"
    "$new" apply "$c/edited.gba" "$c/levels.json" --no-backup > /dev/null
  fi
  "$new" info "$rom" --json > "$box/info.json"
  numbers="$("$python" - "$c" "$box/dump.json" "$box/info.json" <<'PY'
import json
import os
import re
import sys

c, dump, info = sys.argv[1], sys.argv[2], sys.argv[3]
trainers = {t["index"]: t for t in json.load(open(dump, encoding="utf-8"))}

def text(name):
    return open(f"{c}/{name}", encoding="utf-8").read()

def write(name, content):
    if isinstance(content, bytes):
        open(f"{c}/{name}", "wb").write(content)
    else:
        open(f"{c}/{name}", "w", encoding="utf-8", newline="").write(content)

def levels(t, change):
    return re.sub(r"Level: (\d+)", lambda m: f"Level: {max(1, min(int(m[1]) + change, 100))}", t)

own = text("party-001.txt")
blocks = own.strip("\n").split("\n\n")
first = blocks[0].split("\n", 1)[0]
species = first.split(" @ ")[0]

write("party-text-levels.txt", levels(own, 1))
write("party-text-shared.txt", levels(text("party-002.txt"), -1))
write("party-text-spare-words.txt", levels(text("party-00B.txt"), 2))
write("party-text-adds-member.txt", own.rstrip("\n") + "\n\n" + blocks[0] + "\n")
write("party-text-seven-members.txt",
      text("party-007.txt").rstrip("\n") + "\n\n" + blocks[0] + "\n")
write("party-text-unknown-species.txt", "Notamon" + own[len(species):])
write("party-text-unknown-item.txt", species + " @ No Such Item\n" + own.split("\n", 1)[1])
write("party-text-unknown-line.txt", first + "\nColour: Red\n" + own.split("\n", 1)[1])
if re.search(r"^- ", own, re.M):
    write("party-text-unknown-attack.txt", re.sub(r"^- .*$", "- Not A Move", own, 1, re.M))
else:
    write("party-text-unknown-attack.txt",
          blocks[0] + "\n- Not A Move\n\n" + "\n\n".join(blocks[1:]))
if "Level: " in own:
    write("party-text-level-101.txt", re.sub(r"Level: \d+", "Level: 101", own, 1))
else:
    write("party-text-level-101.txt", first + "\nLevel: 101\n" + own.split("\n", 1)[1])
write("party-text-empty.txt", "")

# As team builders write it: a nickname, a gender, lines the ROM has no
# place for, lower case, CRLF, blank lines and spaces around.
loose = []
for block in blocks:
    lines = block.split("\n")
    name, _, item = lines[0].partition(" @ ")
    head = f"Rex ({name.lower()}) (M)" + (f" @ {item.lower()}" if item else "")
    body = [line.lower() if line.startswith("- ") else line for line in lines[1:]]
    loose.append("\r\n".join([head, "Ability: Overgrow", "EVs: 252 Atk / 4 Def", "Shiny: Yes",
                              "Jolly Nature"] + [f"  {line}  " for line in body]))
write("party-text-loose.txt", "\r\n\r\n\r\n".join(loose) + "\r\n")

# Species and items by number.
numbered = []
for block, member in zip(blocks, trainers[1]["party"]):
    lines = block.split("\n")
    head = f"#{member['species']}"
    if " @ " in lines[0]:
        head += f" @ #{member['heldItem']}"
    numbered.append("\n".join([head] + lines[1:]))
write("party-text-numbers.txt", "\n\n".join(numbered) + "\n")

# Trainer files: cut short, one byte too many, a header only, too short for
# one, seven members, a party type past 3, empty.
tvd = open(f"{c}/t001.tvd", "rb").read()
member = tvd[54:54 + (len(tvd) - 54) // trainers[1]["partyCount"]]
write("tvd-truncated.tvd", tvd[:-3])
write("tvd-extra-byte.tvd", tvd + b"\0")
write("tvd-header-only.tvd", tvd[:54])
write("tvd-too-short.tvd", tvd[:30])
seven = bytearray(tvd + member * (7 - trainers[1]["partyCount"]))
seven[32] = 7
write("tvd-seven-members.tvd", bytes(seven))
write("tvd-type-5.tvd", bytes([5]) + tvd[1:])
write("tvd-empty.tvd", b"")
# Trainer 001 with the class name and money rate of trainer 007's class.
other = open(f"{c}/t007.tvd", "rb").read()
write("tvd-class-data.tvd", tvd[:40] + other[40:54] + tvd[54:])

# The ROM with edits, longer and shorter.
if os.path.exists(f"{c}/edited.gba"):
    edited = open(f"{c}/edited.gba", "rb").read()
    write("longer.gba", edited + bytes(range(256)) * 16)
    write("shorter.gba", edited[:len(edited) // 2])

# The numbers the cases use.
print(f"class_a={trainers[1]['class']} class_b={trainers[7]['class']}")
print(f"sprite_7={trainers[7]['sprite']} sprites={json.load(open(info))['sprites']}")
with_party = [k for k, t in trainers.items() if t["party"]]
print(f"last={max(trainers):03X} past={max(trainers) + 1:03X} last_party={max(with_party):03X}")
PY
)" || return 1
  eval "$numbers"
}

# The commands that only read.
read_cases() {
  compare "$entry dump" /dev/null dump rom.gba
  compare "$entry info" /dev/null info rom.gba --json
  compare "$entry list" /dev/null list rom.gba
  compare "$entry show" /dev/null show rom.gba 7
  compare "$entry show json" /dev/null show rom.gba 1 --json
}

# apply of every edited dump.
apply_cases() {
  local file name
  for file in "$box"/cases/*.json; do
    name="${file##*/}"
    name="${name%.json}"
    wanted "$name" || continue
    compare "$entry $name.json dry" /dev/null apply rom.gba "../cases/$name.json" --dry-run
    compare "$entry $name.json" /dev/null apply rom.gba "../cases/$name.json" --no-backup
    case "$name" in
      party*|parties*)
        compare "$entry $name.json repoint dry" /dev/null apply rom.gba \
          "../cases/$name.json" --repoint --dry-run
        compare "$entry $name.json repoint" /dev/null apply rom.gba \
          "../cases/$name.json" --repoint --no-backup
        ;;
    esac
  done
  compare "$entry stdin" ../cases/levels.json apply rom.gba - --dry-run
  compare "$entry stdin broken" ../cases/syntax-missing-comma.json apply rom.gba -
  compare "$entry missing file" /dev/null apply rom.gba ../cases/none.json
}

# batch: edits of the whole list, of ranges, classes and names, and the
# refused ones. Written runs keep a backup unless they say --no-backup.
# Options the command refuses before it reads the ROM run once, as writes.
batch_cases() {
  local b=(batch rom.gba)
  dry_and_real batch-levels /dev/null "${b[@]}" --levels +5
  dry_and_real batch-scale-range /dev/null "${b[@]}" --range 001-00B --levels 150% --levels -3
  dry_and_real batch-scale-down /dev/null "${b[@]}" --range 0x7-0x7 --levels 10% --no-backup
  dry_and_real batch-clamp /dev/null "${b[@]}" --min-level 30 --max-level 40 --no-backup
  dry_and_real batch-classes /dev/null "${b[@]}" --class "$class_a" --class "$class_b" \
    --ai-value 200 --no-backup
  dry_and_real batch-ai-flags /dev/null "${b[@]}" --name jO --set-flags 7 --clear-flags 0x2
  dry_and_real batch-flags-only /dev/null "${b[@]}" --range 1-3 --set-flags 80000000 --no-backup
  dry_and_real batch-to-the-end /dev/null "${b[@]}" --range "$last_party-$last" --levels -1 \
    --no-backup
  dry_and_real batch-no-changes /dev/null "${b[@]}" --range 000-000 --levels +1
  dry_and_real batch-no-match /dev/null "${b[@]}" --name zzzzz --levels +1
  dry_and_real batch-range-past-end /dev/null "${b[@]}" --range "000-$past" --levels +1
  once batch-nothing-to-do /dev/null "${b[@]}"
  once batch-bad-range /dev/null "${b[@]}" --range 00B-001 --levels +1
  once batch-empty-range /dev/null "${b[@]}" --range "" --levels +1
  once batch-range-not-hex /dev/null "${b[@]}" --range 1-zz --levels +1
  once batch-level-delta-too-big /dev/null "${b[@]}" --levels +100
  once batch-level-without-sign /dev/null "${b[@]}" --levels 5
  once batch-scale-twice /dev/null "${b[@]}" --levels 50% --levels 60%
  once batch-min-level-0 /dev/null "${b[@]}" --min-level 0
  once batch-max-level-101 /dev/null "${b[@]}" --max-level 101
  once batch-min-above-max /dev/null "${b[@]}" --min-level 50 --max-level 40
  once batch-ai-value-256 /dev/null "${b[@]}" --ai-value 256
  once batch-bad-flags /dev/null "${b[@]}" --set-flags zz
  once batch-bad-class /dev/null "${b[@]}" --class x --levels +1
  once batch-unknown-option /dev/null "${b[@]}" --colour red
}

# party: the party text printed, and texts set onto trainers (party-text-*
# in ../cases, made from what NEW_CLI prints), with and without --dry-run.
party_cases() {
  local t
  for t in 000 001 002 004 005 006 007 00A 00B; do
    once "party-print-$t" /dev/null party rom.gba "$t"
  done
  local p=(party rom.gba)
  dry_and_real party-text-own /dev/null "${p[@]}" 001 ../cases/party-001.txt --no-backup
  dry_and_real party-text-levels /dev/null "${p[@]}" 001 ../cases/party-text-levels.txt
  dry_and_real party-text-other /dev/null "${p[@]}" 007 ../cases/party-001.txt --no-backup
  dry_and_real party-text-shared /dev/null "${p[@]}" 002 ../cases/party-text-shared.txt \
    --no-backup
  dry_and_real party-text-loose /dev/null "${p[@]}" 001 ../cases/party-text-loose.txt \
    --no-backup
  dry_and_real party-text-numbers /dev/null "${p[@]}" 001 ../cases/party-text-numbers.txt \
    --no-backup
  dry_and_real party-text-spare-words /dev/null "${p[@]}" 00B ../cases/party-text-spare-words.txt \
    --no-backup
  dry_and_real party-text-grows /dev/null "${p[@]}" 001 ../cases/party-007.txt --no-backup
  dry_and_real party-text-grows-repoint /dev/null "${p[@]}" 001 ../cases/party-007.txt \
    --repoint --no-backup
  dry_and_real party-text-adds-member /dev/null "${p[@]}" 001 \
    ../cases/party-text-adds-member.txt --repoint
  dry_and_real party-text-onto-empty /dev/null "${p[@]}" 000 ../cases/party-001.txt --repoint \
    --no-backup
  dry_and_real party-text-onto-bad-pointer /dev/null "${p[@]}" 005 ../cases/party-001.txt \
    --repoint --no-backup
  dry_and_real party-text-unknown-species /dev/null "${p[@]}" 001 \
    ../cases/party-text-unknown-species.txt --no-backup
  local refused
  for refused in unknown-attack unknown-item unknown-line seven-members level-101 empty; do
    once "party-text-$refused" /dev/null "${p[@]}" 001 "../cases/party-text-$refused.txt" \
      --no-backup
  done
  dry_and_real party-text-stdin ../cases/party-text-levels.txt "${p[@]}" 001 - --no-backup
  once party-text-missing-file /dev/null "${p[@]}" 001 ../cases/none.txt
  once party-text-bad-index /dev/null "${p[@]}" zz ../cases/party-001.txt
  once party-text-dry-run-without-file /dev/null "${p[@]}" 001 --dry-run
}

# export, and import of the files it wrote (import has no --dry-run).
tvd_cases() {
  once export /dev/null export rom.gba 007 t.tvd
  once export-stdout /dev/null export rom.gba 001 -
  once export-empty /dev/null export rom.gba 000 t.tvd
  once export-type-above-3 /dev/null export rom.gba 004 t.tvd
  once export-bad-pointer /dev/null export rom.gba 005 t.tvd
  once export-out-of-range /dev/null export rom.gba 006 t.tvd
  once export-onto-rom /dev/null export rom.gba 001 rom.gba
  once export-missing-folder /dev/null export rom.gba 001 none/t.tvd
  once export-bad-index /dev/null export rom.gba FFFF t.tvd
  local i=(import rom.gba)
  once import /dev/null "${i[@]}" 007 ../cases/t001.tvd --no-backup
  once import-backup /dev/null "${i[@]}" 007 ../cases/t001.tvd
  once import-same /dev/null "${i[@]}" 001 ../cases/t001.tvd --no-backup
  once import-grows /dev/null "${i[@]}" 001 ../cases/t007.tvd --no-backup
  once import-grows-repoint /dev/null "${i[@]}" 001 ../cases/t007.tvd --repoint --no-backup
  once import-class-kept /dev/null "${i[@]}" 001 ../cases/tvd-class-data.tvd --no-backup
  once import-class-data /dev/null "${i[@]}" 001 ../cases/tvd-class-data.tvd --class-data \
    --no-backup
  once import-class-data-other /dev/null "${i[@]}" 007 ../cases/tvd-class-data.tvd \
    --class-data --no-backup
  once import-shared /dev/null "${i[@]}" 002 ../cases/t001.tvd --repoint --no-backup
  once import-onto-empty /dev/null "${i[@]}" 000 ../cases/t001.tvd --repoint --no-backup
  once import-onto-bad-pointer /dev/null "${i[@]}" 005 ../cases/t001.tvd --repoint \
    --no-backup
  once import-spare-words /dev/null "${i[@]}" 00B ../cases/t00A.tvd --no-backup
  once import-out-of-range /dev/null "${i[@]}" 001 ../cases/t006.tvd --no-backup
  local broken
  for broken in truncated extra-byte header-only too-short seven-members type-5 empty; do
    once "tvd-$broken" /dev/null "${i[@]}" 001 "../cases/tvd-$broken.tvd" --no-backup
  done
  once import-missing-file /dev/null "${i[@]}" 001 ../cases/none.tvd
  once import-bad-index /dev/null "${i[@]}" FFFF ../cases/t001.tvd
}

# patch: IPS and BPS from rom.gba to ROMs with edits (../cases/edited.gba,
# longer.gba, shorter.gba), to a file and to standard output. Patches do not
# depend on the game: only the full codes run them.
patch_cases() {
  local type
  for type in ips bps; do
    once "patch-$type" /dev/null patch rom.gba ../cases/edited.gba "out.$type"
    once "patch-$type-stdout" /dev/null patch rom.gba ../cases/edited.gba - --format "$type"
    once "patch-longer-$type" /dev/null patch rom.gba ../cases/longer.gba "out.$type"
    once "patch-shorter-$type" /dev/null patch rom.gba ../cases/shorter.gba "out.$type"
  done
  once patch-same /dev/null patch rom.gba rom.gba same.ips
  once patch-missing-rom /dev/null patch rom.gba ../cases/none.gba out.bps
  once patch-stdout-without-format /dev/null patch rom.gba ../cases/edited.gba -
  once patch-other-type /dev/null patch rom.gba ../cases/edited.gba out.txt
  once patch-name-and-format /dev/null patch rom.gba ../cases/edited.gba out.ips --format bps
  once patch-bad-format /dev/null patch rom.gba ../cases/edited.gba - --format ups
  once patch-missing-folder /dev/null patch rom.gba ../cases/edited.gba none/out.ips
}

# sprite: PNGs to a file and to standard output.
sprite_cases() {
  once sprite /dev/null sprite rom.gba 0 s.png
  once sprite-stdout /dev/null sprite rom.gba 1 -
  once sprite-of-trainer-7 /dev/null sprite rom.gba "$sprite_7" s.png
  once sprite-last /dev/null sprite rom.gba "$((sprites - 1))" s.png
  once sprite-past-last /dev/null sprite rom.gba "$sprites" s.png
  once sprite-negative /dev/null sprite rom.gba -1 s.png
  once sprite-not-a-number /dev/null sprite rom.gba x s.png
  once sprite-onto-rom /dev/null sprite rom.gba 0 rom.gba
  once sprite-missing-folder /dev/null sprite rom.gba 0 none/s.png
}

# Every case of one code, in a folder of its own, $box: the sample ROM as
# rom/rom.gba, the inputs in cases/, and each side's run folder, SIDE/run,
# where the inputs are ../cases; a run's stdout, stderr and exit code go to
# SIDE/out, err and code.
run_code() {
  entry="$1"
  box="$work/$entry"
  rom="$box/rom/rom.gba"
  mkdir -p "$box/old" "$box/new" "$box/cases" "$box/rom"
  ln -s ../cases "$box/old/cases"
  ln -s ../cases "$box/new/cases"
  # Every program the script starts runs in the code's folder.
  cd "$box" || exit 2
  local code="${entry%%:*}" version=()
  [ "$entry" != "$code" ] && version=(--version "${entry#*:}")
  if "$new" sample-rom "$rom" --code "$code" "${version[@]}" > /dev/null; then
    "$new" dump "$rom" > "$box/dump.json"
    make_cases "$box/dump.json" "$box/cases"
    read_cases
    apply_cases
    if make_inputs; then
      batch_cases
      party_cases
      tvd_cases
      patch_cases
      sprite_cases
    else
      echo "== $entry: NEW_CLI's output gave no inputs for the other commands"
      differences=$((differences + 1))
    fi
  else
    echo "== $entry: no sample ROM"
    differences=$((differences + 1))
  fi
  cd "$work" && rm -rf "$box"
}

runs=0
differences=0
for entry in "${codes[@]}"; do
  run_code "$entry"
done

echo "$runs runs compared, $differences differences."
[ "$differences" -eq 0 ]
