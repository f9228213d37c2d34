#!/usr/bin/env bash
# Byte-exact renders of every Create surface the render tool draws, to prove
# that a change which should move no pixel (a move of code, a split of a
# class) moved none.
#
#   tools/create-renders.sh record DIR    render every scene twice into DIR;
#                                         fails when the two runs differ
#   tools/create-renders.sh compare DIR   render every scene again and compare
#                                         it byte for byte with DIR's
#   tools/create-renders.sh list          print the scenes
#
# Record from the commit before the change (or one that changes pixels and
# nothing else), compare on the change. RENDER names the render tool (default
# build/tools/render/marivolute-render), JOBS how many renders run at once
# (default 3), ONLY a regular expression that picks scenes by name. Without a
# display the script runs itself under xvfb-run (the detached window, alert
# boxes and menus need one).

set -u -o pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
render="${RENDER:-$here/build/tools/render/marivolute-render}"
jobs="${JOBS:-3}"
only="${ONLY:-.}"

usage()
{
    sed -n '4,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
}

# name|arguments (after the render tool). Docked at the editor's opening size
# and at 1.5, over the faceplate, detached; the panel alone in the states the
# pointer, the clock and the drags reach; the kit sheets and the tour.
scenes()
{
    local s
    for s in 1.0 1.5; do
        cat <<EOF
docked-$s-engines|editor --engine 0 --scale $s --create docked --page engines
docked-$s-engines-fixture|editor --engine 1 --scale $s --create docked --fixture --page engines
docked-$s-engines-profile|editor --engine 2 --scale $s --create docked --fixture --page engines --profile 0
docked-$s-assets|editor --engine 3 --scale $s --create docked --page assets
docked-$s-assets-fixture-panels|editor --engine 0 --scale $s --create docked --fixture --page assets --group panels
docked-$s-assets-knobs|editor --engine 4 --scale $s --create docked --page assets --group knobs
docked-$s-cores|editor --engine 0 --scale $s --create docked --page cores
docked-$s-cores-family|editor --engine 1 --scale $s --create docked --page cores --family 1
docked-$s-cores-factory-core|editor --engine 2 --scale $s --create docked --page cores --core 3
docked-$s-cores-your|editor --engine 3 --scale $s --create docked --fixture --page cores --family your
docked-$s-cores-user-core|editor --engine 4 --scale $s --create docked --fixture --page cores --user-core 0
docked-$s-draft|editor --engine 0 --scale $s --create docked --draft
docked-$s-draft-count|editor --engine 4 --scale $s --create docked --draft --cores 2 --step 0 --substep 0
docked-$s-draft-sound-2|editor --engine 1 --scale $s --create docked --draft --cores 2 --step 0 --substep 1
docked-$s-draft-sound-1|editor --engine 2 --scale $s --create docked --draft --cores 1 --step 0 --substep 1
docked-$s-draft-size|editor --engine 3 --scale $s --create docked --draft --cores 2 --step 0 --substep 4
docked-$s-draft-panel-art|editor --engine 4 --scale $s --create docked --draft --cores 2 --step 0 --substep 2
docked-$s-draft-core2-art|editor --engine 0 --scale $s --create docked --draft --cores 2 --step 0 --substep 3
docked-$s-draft-step1|editor --engine 1 --scale $s --create docked --draft --cores 2 --step 1
docked-$s-draft-step2|editor --engine 2 --scale $s --create docked --draft --cores 1 --step 2
docked-$s-draft-step3|editor --engine 4 --scale $s --create docked --draft --cores 1 --step 3
docked-$s-draft-select|editor --engine 3 --scale $s --create docked --draft --select rate --tab layout
EOF
    done
    cat <<'EOF'
docked-0.5-engines|editor --engine 0 --scale 0.5 --create docked --page engines
docked-0.75-draft|editor --engine 2 --scale 0.75 --create docked --draft --cores 2 --step 0 --substep 1
overlay-engines|editor --engine 0 --create overlay --page engines
overlay-cores-user-core|editor --engine 1 --create overlay --fixture --page cores --user-core 0
overlay-draft|editor --engine 2 --create overlay --draft --select depth --tab asset
detached-engines|editor --engine 3 --create detached --page engines
detached-assets|editor --engine 4 --create detached --fixture --page assets --group knobs
detached-draft|editor --engine 0 --create detached --draft --cores 2 --step 0 --substep 1
create-overlay|create-overlay --engine 1 --select width --grid
panel-engines-hover|workspace --fixture --page engines --hover engine-card:1 --at-ms 90
panel-engines-slide|workspace --fixture --page engines --size 360x330 --slide-ms 120
panel-engines-filter|workspace --fixture --page engines --filter yours
panel-engines-profile|workspace --fixture --page engines --profile 1
panel-assets-group|workspace --fixture --page assets --group knobs --filter yours
panel-assets-slide|workspace --page assets --group knobs --size 360x330 --slide-ms 90
panel-cores-families|workspace --page cores --size 360x330
panel-cores-core|workspace --page cores --core 7 --stage 2
panel-cores-scroll|workspace --page cores --core 12 --size 360x330 --scroll 140
panel-cores-user|workspace --fixture --page cores --user-core 0 --stage 1
panel-cores-drag|workspace --fixture --page cores --user-core 0 --stage 3 --drag lpfCutoffHz
panel-cores-lfo|workspace --fixture --page cores --user-core 0 --stage 0
panel-cores-picking|workspace --fixture --page cores --picking-slot 1
panel-draft-blank|workspace --draft blank --cores 2 --step 0 --substep 1
panel-draft-library|workspace --fixture --draft library --cores 2 --step 3
panel-draft-library-1|workspace --fixture --draft library --cores 1 --step 1
create-kit|create-kit
workspace-cards|workspace-cards
workspace-cards-fixture|workspace-cards --fixture
core-cards-fixture|core-cards --fixture
stage-detail|stage-detail --core 4
stage-pictures|stage-pictures
asset-forms|asset-forms
surface|surface --size 300x200 --scale 2
create-sound-lane|create-sound --view lane
create-sound-chain|create-sound --view chain --core2
create-panel-placement|create-panel placement --select rate
create-panel-picker|create-panel picker
dock-overview|create-dock --view overview
dock-all-controls|create-dock --view all-controls
dock-inspector|create-dock --view inspector --select mix --tab text
dock-sound-selection|create-dock --view sound-selection --select depth
dock-engines-overlay|create-dock --view engines --overlay
EOF
    local step
    for step in 0 1 2 3 4 5 6 7 8 9 10 11; do
        echo "tour-$step|create-dock --view engines --tour $step"
    done
}

# render NAME OUTDIR ARGS...: one scene into OUTDIR/NAME.png (its messages in
# OUTDIR/NAME.log). Prints "fail NAME" when the tool fails.
render_one()
{
    local name="$1" out="$2"
    shift 2
    local work
    work="$(mktemp -d)"
    if (cd "$work" && "$render" "$@" --png "$out/$name.png") >"$out/$name.log" 2>&1 && [[ -s "$out/$name.png" ]]; then
        rm -rf "$work"
        return 0
    fi
    rm -rf "$work"
    echo "fail $name (see $out/$name.log)"
    return 1
}
export -f render_one
export render

chosen()
{
    scenes | grep -E "^[^|]*($only)[^|]*\|"
}

# render_all OUTDIR: every chosen scene, JOBS at a time.
render_all()
{
    local out="$1"
    mkdir -p "$out"
    # The arguments hold no spaces of their own: word splitting is wanted.
    chosen | xargs -d '\n' -P "$jobs" -I{} bash -c \
        'line="$1"; render_one "${line%%|*}" "$2" ${line#*|}' _ {} "$out"
}

# same A B: the chosen scenes whose PNG B lacks or holds other bytes than A's.
same()
{
    local a="$1" b="$2" bad=0 name
    while IFS='|' read -r name _; do
        if [[ ! -f "$a/$name.png" || ! -f "$b/$name.png" ]]; then
            echo "missing $name"
            bad=1
        elif ! cmp -s "$a/$name.png" "$b/$name.png"; then
            echo "differs $name"
            bad=1
        fi
    done < <(chosen)
    return $bad
}

[[ $# -ge 1 ]] || usage
command="$1"
if [[ "$command" == "list" ]]; then
    chosen
    exit 0
fi
[[ $# -eq 2 && ( "$command" == "record" || "$command" == "compare" ) ]] || usage
dir="$(mkdir -p "$2" && cd "$2" && pwd)"

if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 2560x1600x24" "$0" "$@"
fi
[[ -x "$render" ]] || { echo "no render tool at $render (build the marivolute-render target)"; exit 2; }

status=0
if [[ "$command" == "record" ]]; then
    [[ "$only" == "." ]] && rm -f "$dir"/*.png "$dir"/*.log
    render_all "$dir" || status=1
    again="$(mktemp -d)"
    render_all "$again" || status=1
    if ! same "$dir" "$again"; then
        echo "the renders above differ between two runs of the same build: not deterministic"
        status=1
    fi
    rm -rf "$again"
    echo "recorded $(chosen | wc -l) scenes in $dir"
else
    fresh="$(mktemp -d)"
    render_all "$fresh" || status=1
    if ! same "$dir" "$fresh"; then
        echo "the renders above differ from $dir (new ones in $fresh)"
        status=1
    else
        echo "all $(chosen | wc -l) scenes match $dir byte for byte"
        rm -rf "$fresh"
    fi
fi
exit $status
