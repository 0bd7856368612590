# Sourced by the end-to-end scripts: the report without its date line (line 2), the only line
# that differs between two runs of one session, as the recorded CASE.report files hold it.
#   undated FILE    prints FILE without line 2
undated() {
  sed '2d' "$1"
}
