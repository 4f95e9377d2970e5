# Doxygen input filter: the headers' plain // comments become documentation.
# The comment block at the top of a header describes the file; a comment on the
# lines before a declaration documents it; a comment after code on its line
# documents that member. Section rulers ("// --- ... ---") stay plain comments.
BEGIN { top = 1 }
{
  line = $0
  if (top && line ~ /^\/\/( |$)/) {
    sub(/^\/\/ ?/, "", line)
    print (started ? "/// " : "/// @file\n/// ") line
    started = 1
    next
  }
  if (line !~ /^[ \t]*$/ || started) {
    top = 0
  }
  if (line ~ /^[ \t]*\/\/ ---/) {
    print line
  } else if (line ~ /^[ \t]*\/\/( |$)/) {
    sub(/\/\//, "///", line)
    print line
  } else if (line ~ /[;,{}][ \t]+\/\/ / && line !~ /"/) {
    sub(/[ \t]+\/\/ /, " ///< ", line)
    print line
  } else {
    print line
  }
}
