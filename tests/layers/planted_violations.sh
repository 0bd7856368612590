#!/bin/bash
# The layer check must fail on a tree that breaks its layers, naming each planted fault (an
# include up a layer, a cycle between two folders of one layer, a face including a face, a
# folder in no layer) and nothing else; and once the planted lines and files are taken out, the
# same tree must pass. A check that fails or passes whatever it is given proves nothing.
# Usage: planted_violations.sh PYTHON CHECK PLANTED_TREE
set -u
python=$1
check=$2
planted=$3
output=$("$python" "$check" "$planted")
status=$?
echo "$output"
if [ "$status" -ne 1 ]; then
  echo "the check ended with status $status on the planted tree, not 1"
  exit 1
fi
failed=0
expected=(
  'src/base/base.cc:4: base (layer 0, foundation) includes "alpha/alpha.h" of alpha (layer 1, the model): up a layer'
  'cycle between folders alpha, beta: alpha -> beta -> alpha'
  '  src/alpha/alpha.cc:4: alpha -> beta'
  '  src/beta/beta.cc:4: beta -> alpha'
  'side/side.cc:3: face side includes "front/front.h" of face front'
  'src/stray/stray.cc: in no folder of a layer of docs/architecture.md'
)
for line in "${expected[@]}"; do
  if ! grep -qxF -- "$line" <<< "$output"; then
    echo "not found: $line"
    failed=1
  fi
done
# Nothing but the planted faults and the closing count: the includes down a layer, within a
# folder and beside a file (front.cc, main.cc, beta.cc's base, side's local.h) are allowed.
unexpected=$(grep -vxF -f <(printf '%s\n' "${expected[@]}") <<< "$output" |
  grep -vx '4 of the includes or folders above break the layers of docs/architecture.md')
if [ -n "$unexpected" ]; then
  echo "reported beyond the planted faults:"
  echo "$unexpected"
  failed=1
fi

# The same tree without what is planted: files whose first line says so, lines that say so.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$planted" "$work/tree"
grep -rlZ -m1 '^// planted' "$work/tree" | xargs -0 -r rm -f
grep -rlZ 'planted' "$work/tree/src" "$work/tree/side" | xargs -0 -r sed -i '/planted/d'
if ! cleaned=$("$python" "$check" "$work/tree"); then
  echo "the check fails on the tree without its planted faults:"
  echo "$cleaned"
  failed=1
fi
exit $failed
