#!/usr/bin/env bash
# Times whole fits of orvelle-fit (process start included) against the same least-squares fits
# in gnuplot from the same starting values, and prints each ratio of the wall times.
#
#   bench/gnuplot/run.sh [ORVELLE_FIT] [REPEATS]
#
# ORVELLE_FIT defaults to build/src/cli/orvelle-fit; each fit runs REPEATS times (default 20)
# in a row and the mean is taken. gnuplot-nox is installed from Debian when gnuplot is missing.
# The data are NIST StRD reference problems, from the starting values the table gives (NIST's
# first set for Misra1a, DanWood and MGH09_1, the second for the others; from the first, the
# search of DanWood and MGH09 wanders far); Lanczos3 is generated as the published set is (the
# model's values at x = 0, 0.05, ..., 1.15 rounded to 4 decimals). Two of the examples follow,
# and a line through three points that shows the cost of starting each program.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fit=${1:-$root/build/src/cli/orvelle-fit}
repeats=${2:-20}

if ! command -v gnuplot >/dev/null 2>&1; then
  echo "gnuplot is missing: installing gnuplot-nox" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq >&2
  $sudo apt-get install -y --no-install-recommends gnuplot-nox >&2
fi
[ -x "$fit" ] || { echo "no orvelle-fit at $fit (build it first)" >&2; exit 1; }

# name | data file | formula for orvelle-fit | formula for gnuplot | starting values
problems=$(cat <<'TABLE'
Misra1a|data/misra1a.txt|b1*(1-exp(-b2*x))|b1*(1-exp(-b2*x))|b1=500 b2=1e-4
DanWood|data/danwood.txt|b1*exp(b2*ln(x))|b1*x**b2|b1=1 b2=5
DanWood2|data/danwood.txt|b1*exp(b2*ln(x))|b1*x**b2|b1=0.7 b2=4
BoxBOD|data/boxbod.txt|b1*(1-exp(-b2*x))|b1*(1-exp(-b2*x))|b1=100 b2=0.75
MGH09|data/mgh09.txt|b1*(sqr(x)+x*b2)/(sqr(x)+x*b3+b4)|b1*(x**2+x*b2)/(x**2+x*b3+b4)|b1=0.25 b2=0.39 b3=0.415 b4=0.39
MGH09_1|data/mgh09.txt|b1*(sqr(x)+x*b2)/(sqr(x)+x*b3+b4)|b1*(x**2+x*b2)/(x**2+x*b3+b4)|b1=25 b2=39 b3=41.5 b4=39
Rat42|data/rat42.txt|b1/(1+exp(b2-b3*x))|b1/(1+exp(b2-b3*x))|b1=75 b2=2.5 b3=0.07
Rat43|data/rat43.txt|b1/exp(ln(1+exp(b2-b3*x))/b4)|b1/((1+exp(b2-b3*x))**(1/b4))|b1=700 b2=5 b3=0.75 b4=1.3
Lanczos3|data/lanczos3.txt|b1*exp(-b2*x)+b3*exp(-b4*x)+b5*exp(-b6*x)|b1*exp(-b2*x)+b3*exp(-b4*x)+b5*exp(-b6*x)|b1=0.5 b2=0.7 b3=3.6 b4=4.2 b5=4 b6=6.3
DampedSine|../../examples/damped-sine.txt|a*exp(-b*x)*sin(c*x)|a*exp(-b*x)*sin(c*x)|a=2 b=0.3 c=1.5
Parabola|../../examples/parabola-with-noise.txt|a*sqr(x)+b*x+c|a*x**2+b*x+c|a=1 b=1 c=1
Start|data/start.txt|a*x|a*x|a=1
TABLE
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Mean wall time of "$@" over the repeats, in milliseconds.
time_ms() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < repeats; i++)); do "$@" >/dev/null 2>&1 || true; done
  end=$(date +%s%N)
  echo $(((end - start) / repeats / 1000))
}

printf '%-11s %11s %11s %7s\n' problem orvelle_ms gnuplot_ms ratio
total_o=0
total_g=0
while IFS='|' read -r name file oformula gformula starts; do
  data="$here/$file"
  script="$work/$name.gp"
  {
    echo "set fit quiet"
    echo "set fit logfile '/dev/null'"
    echo "f(x) = $gformula"
    for pair in $starts; do echo "$pair"; done
    echo "fit f(x) '$data' using 1:2 via $(echo "$starts" | sed -E 's/=[^ ]*//g; s/ /,/g')"
  } >"$script"
  # shellcheck disable=SC2086
  o_us=$(time_ms "$fit" fit "$data" --formula "$oformula" --start $starts)
  g_us=$(time_ms gnuplot "$script")
  total_o=$((total_o + o_us))
  total_g=$((total_g + g_us))
  awk -v n="$name" -v o="$o_us" -v g="$g_us" \
    'BEGIN { printf "%-11s %11.2f %11.2f %7.2f\n", n, o / 1000, g / 1000, o / g }'
done <<<"$problems"
awk -v o="$total_o" -v g="$total_g" \
  'BEGIN { printf "%-11s %11.2f %11.2f %7.2f\n", "total", o / 1000, g / 1000, o / g }'
echo "load: $(uptime)"
