#!/usr/bin/env bash
# A small file system for the full-disk and deflate-bomb tests.
#   small-fs.sh mount FOLDER SIZE_MB   mounts a tmpfs there (as root) and marks it
#   small-fs.sh umount FOLDER
# Without root, or where mounting is not allowed, nothing is mounted and the
# tests that need it skip themselves (they look for the mark).
set -u
what=$1 dir=$2
case $what in
  mount)
    mkdir -p "$dir"
    mountpoint -q "$dir" && umount "$dir" 2>/dev/null
    if [ "$(id -u)" = 0 ] && mount -t tmpfs -o "size=${3}m,mode=0777" vondrel-small-fs "$dir" 2>/dev/null; then
      : >"$dir/.small-fs"
      echo "small file system of ${3} MiB at $dir"
    else
      echo "no small file system (mounting a tmpfs needs root): its tests skip"
    fi
    ;;
  umount)
    if mountpoint -q "$dir"; then umount "$dir"; fi
    ;;
esac
exit 0
