# The Debian 12 archives this machine's apt already uses, read from its
# sources files (one-line or deb822 form). Sourced by .ci/run and
# scripts/win32-libs.sh; defines functions only.

# Prints "URI SUITE COMPONENTS..." for each bookworm suite (bookworm,
# bookworm-updates, bookworm-security, ...) of every "deb" source.
debian_suites() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                       if ($(i + 1) ~ /^bookworm(-[a-z]+)?$/) {
                         line = $i " " $(i + 1)
                         for (n = i + 2; n <= NF && $n !~ /^#/; n++) line = line " " $n
                         print line } }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
         { uris = ""; suites = ""; components = ""; types = ""
           for (n = 1; n <= NF; n++) {
             if ($n ~ /^Types:/) { types = " " $n " " }
             if ($n ~ /^URIs:/) { uris = $n; sub(/^URIs:[ \t]*/, "", uris) }
             if ($n ~ /^Suites:/) { suites = $n; sub(/^Suites:[ \t]*/, "", suites) }
             if ($n ~ /^Components:/) { components = $n; sub(/^Components:[ \t]*/, "", components) }
           }
           if (types !~ /[ \t]deb[ \t]/ || uris == "") next
           split(uris, u, /[ \t]+/); count = split(suites, s, /[ \t]+/)
           for (k = 1; k <= count; k++) if (s[k] ~ /^bookworm(-[a-z]+)?$/) print u[1] " " s[k] " " components }' "$file"
  done
}

# The archive of bookworm itself: the first source of the suite "bookworm".
debian_mirror() {
  debian_suites | awk '$2 == "bookworm" { print $1; exit }'
}
