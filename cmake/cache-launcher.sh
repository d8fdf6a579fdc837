#!/bin/sh
# Compiler launcher: runs the compile through the compiler cache given as $1. When the compile
# makes a precompiled header (-o X.gch), it then writes X.gch.sum, a digest of that header's
# preprocessed text. With CCACHE_PCH_EXTSUM set, the cache keys every object that uses the header
# on that digest instead of on the header's own bytes, which the compiler does not make the same
# from one compile to the next; so a fresh clone hits the objects another checkout stored.
# Should anything fail, no digest is left and the cache hashes the header itself.
cache=$1
shift
out=
prev=
for arg in "$@"; do
    [ "$prev" = "-o" ] && out=$arg
    prev=$arg
done

case $out in
*.gch) ;;
*) exec "$cache" "$@" ;;
esac

rm -f "$out.sum"
"$cache" "$@" || exit $?

# The same command, preprocessing only and keeping the macros: no output file, no dependency
# file, no line markers (they name the build folder). The flags that change code but not the
# text are on every object's own compile line, which the cache hashes anyway.
compiler=$1
shift
skip=
for arg in "$@"; do
    shift
    if [ -n "$skip" ]; then
        skip=
        continue
    fi
    case $arg in
    -o | -MF | -MT | -MQ) skip=1 ;;
    -MD | -MMD | -c) ;;
    *) set -- "$@" "$arg" ;;
    esac
done
tmp="$out.sum.tmp"
if "$compiler" "$@" -E -P -dD -o "$tmp.i" && sha256sum < "$tmp.i" > "$tmp"; then
    mv -f "$tmp" "$out.sum"
fi
rm -f "$tmp" "$tmp.i"
exit 0
