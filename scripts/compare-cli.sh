#!/usr/bin/env bash
# Runs two builds of tolvane-cli side by side and prints every difference in
# what a user sees: stdout, stderr, the exit code and the ROM's bytes after
# the run. For every game code the sample-ROM builder takes, the ROM is made
# by NEW_CLI's sample-rom; each command runs on a copy of its own for each
# binary, from folders that give both the same relative paths (messages name
# the files). The cases: `dump`, `info`, `list`, `show`, and `apply` of the
# unchanged dump and of edited ones (levels, names, numbers in other forms,
# syntax errors at known places, keys given twice, deep nesting, wrong types,
# unknown keys, parties that outgrow their bytes), each with and without
# --dry-run, --repoint where a party grows, and from standard input.
# Codes named after the two programs replace the default list (every code
# the builder takes). Exits 0 when every run matched, 1 on any difference.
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
 syntax-missing-comma syntax-number-at-line-end duplicate-key too-deep party-grows parties-grow "

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/old" "$work/new" "$work/cases"

runs=0
differences=0

# Runs one command with both binaries on fresh copies of `rom`; the command's
# arguments name the ROM as rom.gba and the cases as ../cases/NAME. `stdin`
# is a file fed to both, or /dev/null.
compare() {
  local label="$1" rom="$2" stdin="$3"
  shift 3
  local side bin
  for side in old new; do
    bin="$old"
    [ "$side" = new ] && bin="$new"
    rm -rf "$work/$side/tolvane-backups"
    cp "$rom" "$work/$side/rom.gba"
    (cd "$work/$side" && "$bin" "$@" < "$stdin" > out.txt 2> err.txt; echo $? > code.txt)
  done
  runs=$((runs + 1))
  local what
  for what in out.txt err.txt code.txt rom.gba; do
    if ! cmp -s "$work/old/$what" "$work/new/$what"; then
      differences=$((differences + 1))
      echo "== $label: $what differs ($*)"
      if [ "$what" = rom.gba ]; then
        cmp -l "$work/old/$what" "$work/new/$what" | head -5
      else
        diff <(head -c 4000 "$work/old/$what") <(head -c 4000 "$work/new/$what") | head -20
      fi
    fi
  done
}

# The edited files, made from the dump with python: each a case name and the
# text of the file.
make_cases() {
  local dump="$1" out="$2"
  python3 - "$dump" "$out" <<'EOF'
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

for entry in "${codes[@]}"; do
  code="${entry%%:*}"
  version=()
  [ "$entry" != "$code" ] && version=(--version "${entry#*:}")
  rom="$work/$code${version[1]:-}.gba"
  if ! "$new" sample-rom "$rom" --code "$code" "${version[@]}" > /dev/null; then
    echo "== $entry: no sample ROM" >&2
    differences=$((differences + 1))
    continue
  fi
  compare "$entry dump" "$rom" /dev/null dump rom.gba
  compare "$entry info" "$rom" /dev/null info rom.gba --json
  compare "$entry list" "$rom" /dev/null list rom.gba
  compare "$entry show" "$rom" /dev/null show rom.gba 7
  compare "$entry show json" "$rom" /dev/null show rom.gba 1 --json
  "$new" dump "$rom" > "$work/dump.json"
  rm -f "$work"/cases/*.json
  make_cases "$work/dump.json" "$work/cases"
  for file in "$work"/cases/*.json; do
    name="$(basename "$file")"
    if [[ "$full" != *" $entry "* && "$quick" != *[[:space:]]"${name%.json}"[[:space:]]* ]]; then
      continue
    fi
    compare "$entry $name dry" "$rom" /dev/null apply rom.gba "../cases/$name" --dry-run
    compare "$entry $name" "$rom" /dev/null apply rom.gba "../cases/$name" --no-backup
    case "$name" in
      party*|parties*)
        compare "$entry $name repoint dry" "$rom" /dev/null apply rom.gba "../cases/$name" \
          --repoint --dry-run
        compare "$entry $name repoint" "$rom" /dev/null apply rom.gba "../cases/$name" \
          --repoint --no-backup
        ;;
    esac
  done
  compare "$entry stdin" "$rom" "$work/cases/levels.json" apply rom.gba - --dry-run
  compare "$entry stdin broken" "$rom" "$work/cases/syntax-missing-comma.json" apply rom.gba -
  compare "$entry missing file" "$rom" /dev/null apply rom.gba ../cases/none.json
done

echo "$runs runs compared, $differences differences."
[ "$differences" -eq 0 ]
