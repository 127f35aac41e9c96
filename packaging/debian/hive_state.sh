# What the maintainer scripts know of the hive, shared by both of them.
#
# Nothing at the hive path is opened unless tests that do not open it find a
# regular file that is no link: a FIFO would block the script for good, and
# a link would lead elsewhere. Once the package has written the hive, $sum
# holds the checksum of what it wrote (in md5sum's format) for as long as
# dpkg knows the package, as dpkg remembers a configuration file: a hive
# that the administrator deleted, edited or replaced is not written again.

note() {
    echo "pixmora: $*" >&2
}

# True when a regular file, no link, is at the hive path: the only kind read.
hive_is_file() {
    [ -f "$hive" ] && [ ! -L "$hive" ]
}

# True when anything at all is at the hive path, a dangling link included.
hive_exists() {
    [ -e "$hive" ] || [ -L "$hive" ]
}

# The checksum of standard input.
checksum() {
    md5sum | cut -d ' ' -f 1
}

# The checksum of the hive as the package wrote it; empty when it has not.
recorded_sum() {
    recorded=
    if [ -f "$sum" ] && [ ! -L "$sum" ]; then
        recorded=$(sed -n '1s/ .*//p' "$sum")
    fi
    printf '%s' "$recorded"
}

# True when the hive is the file the package wrote, unedited.
hive_is_ours() {
    recorded=$(recorded_sum)
    [ -n "$recorded" ] && hive_is_file && [ "$(checksum < "$hive")" = "$recorded" ]
}

leave_alone() {
    note "$hive is not a regular file; it is left as it is"
}
