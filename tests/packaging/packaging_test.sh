#!/usr/bin/env bash
# Packaging checks, one per call: packaging_test.sh CHECK SOURCE_DIR BUILD_DIR
#   desktop   the desktop entry passes desktop-file-validate and starts the installed window
#   metainfo  the AppStream metainfo passes appstreamcli validate and names the version
#   man       both manual pages render with man -l, without warnings
#   version   both programs answer --version without a display
#   install   an install into a temporary prefix fits the installed sample with the
#             installed shower table and map plugin, the build tree out of reach
#   package   cpack builds melvo_<version>_amd64.deb, which holds the programs, data,
#             desktop entry, metainfo and manual pages, and depends on Qt, ERFA and
#             GeographicLib
set -euo pipefail
check="$1" src="$2" build="$3"
version=$(sed -n 's/^project(melvo VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The output of a command, failing with it shown when the command fails.
run() {
    local out
    out=$("$@" 2>&1) || { echo "$out" >&2; fail "$* exited $?"; }
    printf '%s' "$out"
}

installed_prefix() {
    run cmake --install "$build" --prefix "$scratch/prefix" > /dev/null
    echo "$scratch/prefix"
}

case "$check" in
desktop)
    out=$(run desktop-file-validate "$src/packaging/melvo.desktop")
    [ -z "$out" ] || fail "desktop-file-validate: $out"
    grep -qx 'Exec=melvo' "$src/packaging/melvo.desktop" || fail "Exec is not melvo"
    grep -qx 'Icon=melvo' "$src/packaging/melvo.desktop" || fail "Icon is not melvo"
    ;;
metainfo)
    run appstreamcli validate --no-net "$src/packaging/org.melvo.melvo.metainfo.xml" > /dev/null
    grep -q "<release version=\"$version\"" "$src/packaging/org.melvo.melvo.metainfo.xml" ||
        fail "the metainfo has no release $version"
    grep -q '<launchable type="desktop-id">melvo.desktop</launchable>' \
        "$src/packaging/org.melvo.melvo.metainfo.xml" || fail "the metainfo launches no melvo.desktop"
    ;;
man)
    for page in melvo melvo-fit; do
        warnings=$(MANWIDTH=80 man --warnings -l "$src/packaging/$page.1" 2>&1 > "$scratch/$page.txt") ||
            fail "man -l $page.1"
        [ -z "$warnings" ] || fail "man -l $page.1: $warnings"
        head -1 "$scratch/$page.txt" | grep -qi "^${page}(1)" || fail "$page.1 has no title line"
        grep -q "melvo $version" "$scratch/$page.txt" || fail "$page.1 is not of version $version"
    done
    # Every option of melvo-fit --help has its entry in the manual page.
    for opt in $("$build/bin/melvo-fit" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u); do
        grep -q -- "${opt//-/\\\\-}" "$src/packaging/melvo-fit.1" ||
            grep -q -- "$opt" "$scratch/melvo-fit.txt" || fail "melvo-fit.1 lacks $opt"
    done
    ;;
version)
    for prog in melvo melvo-fit; do
        out=$(cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
              "$build/bin/$prog" --version) || fail "$prog --version exited $?"
        echo "$out" | head -1 | grep -qx "$prog $version" || fail "$prog: $out"
        for lib in Qt ERFA GeographicLib Eigen; do
            echo "$out" | grep -Eq "^$lib [0-9]+\.[0-9]+" || fail "$prog --version lacks $lib: $out"
        done
    done
    ;;
install)
    prefix=$(installed_prefix)
    for f in bin/melvo bin/melvo-fit lib/melvo/melvo-fit-map.so share/melvo/showers_networks.psv share/melvo/showers_established.psv \
             share/melvo/ROdurudIdodarovuZav.ovi share/melvo/source200608.txt \
             share/melvo/scripts/melvo-parallel.sh share/applications/melvo.desktop \
             share/man/man1/melvo-fit.1.gz; do
        [ -e "$prefix/$f" ] || fail "$f is not installed"
    done
    # Nothing of the build tree is looked for: no run path into it.
    for f in bin/melvo bin/melvo-fit lib/melvo/melvo-fit-map.so; do
        ! readelf -d "$prefix/$f" | grep -E "RPATH|RUNPATH" | grep -q "$build" ||
            fail "$f looks for libraries in the build tree"
    done
    # A work folder with only the installed sample, the build tree off the PATH.
    work="$scratch/work"
    mkdir -p "$work"
    cp "$prefix/share/melvo/source200608.txt" "$prefix/share/melvo/observer200608.txt" \
       "$prefix/share/melvo/echo_20060801_2108_23.tbl" "$work/"
    fit() {
        (cd "$work" && env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$scratch/home" \
            XDG_DATA_DIRS="$scratch/no-data" \
            melvo-fit "$@")
    }
    json=$(fit fit --sources source200608.txt --observers observer200608.txt --scans 20 \
           --json --map-png map.png echo_20060801_2108_23.tbl) || fail "installed melvo-fit fit"
    file "$work/map.png" | grep -q "PNG image data, 600 x 600" || fail "no map picture: $(file "$work/map.png")"
    echo "$json" | grep -q '"shower_table": "' || fail "the installed shower table was not found: $json"
    # The same without the installed shower table: no table then.
    mv "$prefix/share/melvo/showers_networks.psv" "$scratch/"
    json=$(fit fit --sources source200608.txt --observers observer200608.txt --scans 20 \
           --json echo_20060801_2108_23.tbl) || fail "installed melvo-fit fit"
    echo "$json" | grep -q '"shower_table": null' || fail "a shower table found elsewhere: $json"
    mv "$scratch/showers_networks.psv" "$prefix/share/melvo/"
    # The installed window started as a desktop menu starts it (in the home folder, no
    # melvo.ini): its log in the state folder, the shipped files linked into the user's data
    # folder, where it reads the station lists.
    home="$scratch/home"
    mkdir -p "$home"
    (cd "$home" && env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$home" QT_QPA_PLATFORM=offscreen \
        XDG_DATA_DIRS="$scratch/no-data" melvo > "$scratch/window.out" 2>&1) &
    window=$!
    log="$home/.local/state/melvo/melvo.log"
    for _ in $(seq 1 200); do
        grep -q "ReadSOC" "$log" 2> /dev/null && break
        kill -0 "$window" 2> /dev/null || break
        sleep 0.1
    done
    kill "$window" 2> /dev/null || true
    wait "$window" 2> /dev/null || true
    grep -q "ReadSOC now reading $home/.local/share/melvo/source200608.txt" "$log" ||
        fail "the installed window did not start in the user's folders: $(cat "$log" "$scratch/window.out" 2>&1)"
    [ "$(readlink "$home/.local/share/melvo/Kanto4kenMap.png")" = "$prefix/share/melvo/Kanto4kenMap.png" ] ||
        fail "the shipped map is not linked into the user's data folder"
    [ ! -e "$home/melvo.log" ] || fail "melvo.log was written into the home folder"
    # Moved prefix: found from the program's own place.
    mv "$prefix" "$scratch/moved"
    prefix="$scratch/moved"
    fit fit --sources source200608.txt --observers observer200608.txt --scans 20 \
        --map-png moved.png echo_20060801_2108_23.tbl > /dev/null || fail "melvo-fit of a moved prefix"
    [ -s "$work/moved.png" ] || fail "no map picture from the moved prefix"
    ;;
package)
    run cpack -G DEB -B "$scratch/pkg" --config "$build/CPackConfig.cmake" > /dev/null
    deb="$scratch/pkg/melvo_${version}_amd64.deb"
    [ -f "$deb" ] || fail "no $deb: $(ls "$scratch/pkg")"
    contents=$(run dpkg-deb -c "$deb")
    for f in ./usr/bin/melvo ./usr/bin/melvo-fit ./usr/lib/melvo/melvo-fit-map.so \
             ./usr/share/melvo/showers_networks.psv ./usr/share/melvo/Kanto4kenMap.png \
             ./usr/share/melvo/echo_20060801_2108_23.tbl ./usr/share/melvo/observer200608.txt \
             ./usr/share/melvo/coast_10m.bin \
             ./usr/share/applications/melvo.desktop ./usr/share/metainfo/org.melvo.melvo.metainfo.xml \
             ./usr/share/icons/hicolor/scalable/apps/melvo.svg \
             ./usr/share/icons/hicolor/128x128/apps/melvo.png \
             ./usr/share/man/man1/melvo.1.gz ./usr/share/man/man1/melvo-fit.1.gz; do
        echo "$contents" | grep -q " $f\$" || fail "the package lacks $f"
    done
    depends=$(run dpkg-deb -f "$deb" Depends)
    for lib in libqt6widgets6 libqt6core6 liberfa1 libgeographiclib qt6-qpa-plugins; do
        echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
    done
    [ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "not amd64"
    ;;
*)
    fail "unknown check $check"
    ;;
esac
echo "ok: $check"
