#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it and runs what it installed from
# another folder: orvelle-fit fits an installed example, the window starts offscreen with one,
# and the desktop entry and the metainfo pass their validators. As root, on a machine without
# orvelle, the package goes on with dpkg -i (which also proves its dependencies are there) and
# is purged again at the end. Otherwise it is unpacked into a temporary root, and an orvelle
# installed before stays as it was (dpkg only simulates the installation, for the dependencies).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --packaging

build_dir=${BUILD_DIR:-build-package}
rm -f "$build_dir"/orvelle_*.deb
# The package target builds everything it packs first.
TARGETS=package BUILD_DIR=$build_dir bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DORVELLE_TESTS=OFF -DORVELLE_BENCH=OFF
deb=$(realpath "$build_dir"/orvelle_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

fail() {
  echo "package check: $*" >&2
  exit 1
}

dpkg-deb --field "$deb" Depends | grep -q libqt6widgets6 ||
  fail "the dependencies from dpkg-shlibdeps are missing"
lintian --fail-on error "$deb" || fail "lintian finds errors in the package"

work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
installed_before=false
dpkg-query -W -f='${Status}' orvelle 2>/dev/null | grep -q 'install ok installed' &&
  installed_before=true
if ((EUID == 0)) && ! $installed_before; then
  root=
  trap 'dpkg --purge orvelle >/dev/null; rm -rf "$work"' EXIT
  dpkg -i "$deb"
else
  root=$work/root
  dpkg-deb -x "$deb" "$root"
  if ((EUID == 0)); then
    dpkg --dry-run -i "$deb" >/dev/null || fail "the package's dependencies are not installed"
  fi
fi

bin=$root/usr/bin
data=$root/usr/share/orvelle
help_library=$(find "$root/usr/lib" -path '*/orvelle/help1.dll' -print -quit)
[[ -n $help_library ]] || fail "help1.dll is not installed"
for file in "$bin/orvelle" "$bin/orvelle-fit" "$bin/orvelle-fit-picture" "$data/ok.wav" "$data/help.rtf" "$data/readme.txt" \
  "$data/Standard Functions.rtf" "$data/Run Time Errors.rtf" \
  "$data/examples/parabola-with-noise.txt" \
  "$root/usr/share/man/man1/orvelle.1.gz" "$root/usr/share/man/man1/orvelle-fit.1.gz" \
  "$root/usr/share/doc/orvelle/copyright" "$root/usr/share/doc/orvelle/changelog.gz"; do
  [[ -f $file ]] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/org.tarnwick.Orvelle.png
  [[ -f $icon ]] || fail "$icon is not installed"
done
for page in orvelle orvelle-fit; do
  zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q '^\.TH' || fail "$page.1 is no manual page"
done

desktop-file-validate "$root/usr/share/applications/org.tarnwick.Orvelle.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.tarnwick.Orvelle.metainfo.xml"

# Away from the sources, with settings of its own.
cd "$work"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"

"$bin/orvelle-fit" --version
"$bin/orvelle-fit" fit "$data/examples/parabola-with-noise.txt" --formula "a*sqr(x)+b*x+c" \
  --picture fit.png >report.txt
cat report.txt
grep -q '^Parameters:' report.txt || fail "orvelle-fit wrote no parameters"
[[ -s fit.png ]] || fail "orvelle-fit drew no picture"

# The Python module, from where the package put it.
python_dir=$root/usr/lib/python3/dist-packages
[[ -f $python_dir/orvelle/__init__.py ]] || fail "the Python module orvelle is not installed"
PYTHONPATH=$python_dir /usr/bin/python3 -c '
import numpy as np, orvelle
r = orvelle.fit("a*x+b", np.arange(5.0), 2 * np.arange(5.0) + 1 + [0, .1, 0, .1, 0], start={"a": 1})
assert r.converged, r.status
print("orvelle module:", orvelle.__version__, r.parameters)' || fail "the installed Python module does not fit"

"$bin/orvelle" --version
window_help=$("$bin/orvelle" --help)
grep -qxF "Data folder (sound, help documents, examples): $data" <<<"$window_help" ||
  fail "the installed window does not take its data from $data"
grep -qxF "Help library: $help_library" <<<"$window_help" ||
  fail "the installed window does not load $help_library"

# A window that starts cleanly is still running when the timeout ends it.
status=0
QT_QPA_PLATFORM=offscreen timeout 10 "$bin/orvelle" "$data/examples/damped-sine.txt" || status=$?
((status == 124)) || fail "the installed window ended with status $status before the timeout"
echo "package check: $(basename "$deb") built, installed and run"
