# tools/function-lengths.awk
#
# Prints "file:line: name: N lines" for every function defined in the C++
# sources given, N counted from the first line of its signature to its
# closing brace. It reads the layout clang-format gives the code (see
# .clang-format): a definition begins at its own indentation (column 0 at
# namespace level, deeper for member functions defined in their class), the
# opening brace ends the signature's last line, and the closing brace stands
# alone at the indentation the definition began at. Whatever is between is
# the body, skipped whole, so the lambdas and local classes in it are part
# of the function that holds them. Member functions are named Class::Name.

function indent_of(s) {
  match(s, /^ */)
  return RLENGTH
}

# The text of a line without a trailing // comment (one that follows code
# or begins the line) and without trailing blanks.
function code_of(s) {
  sub(/^[ \t]*\/\/.*$/, "", s)
  sub(/[ \t]+\/\/.*$/, "", s)
  sub(/[ \t]+$/, "", s)
  return s
}

# The name before the first parenthesis outside template arguments:
# "LRESULT CALLBACK TreeMessage(HWND ..." gives TreeMessage,
# "bool TSdlDisplay::Handle(const ..." gives TSdlDisplay::Handle.
function name_of(head, i, c, depth, name) {
  depth = 0
  for (i = 1; i <= length(head); i++) {
    c = substr(head, i, 1)
    if (c == "<") depth++
    else if (c == ">" && depth > 0) depth--
    else if (c == "(" && depth == 0) break
  }
  name = substr(head, 1, i - 1)
  sub(/[ \t]+$/, "", name)
  if (match(name, /operator[^A-Za-z0-9_].*$/) || match(name, /operator$/)) {
    name = substr(name, RSTART)
  } else {
    # "TStorageStream<Storage>::Read" is named TStorageStream::Read.
    while (gsub(/<[^<>]*>/, "", name)) {
    }
    sub(/^.*[^A-Za-z0-9_:~]/, "", name)
  }
  return name
}

# Whether the text before an opening brace begins a function body.
function is_function(head, before) {
  if (head ~ /^(template[ \t]*<.*>[ \t]*)?(class|struct|union|enum|namespace|extern)([ \t]|$)/)
    return 0
  if (head !~ /\(/) return 0
  # An initialised variable: "auto f = [](...) {", "const T k = Make({".
  before = head
  sub(/\(.*$/, "", before)
  if (before ~ /=/ && before !~ /operator/) return 0
  return 1
}

# A body still open at the end of its file was laid out otherwise than this
# reads it: it is said, and counted to the end of the file.
function unclosed() {
  if (open && open_name != "") {
    printf "%s:%d: %s: %d lines\n", file, open_line, open_name, last - open_line + 1
    printf "function-lengths: %s:%d: no closing brace found for %s\n", file, open_line,
           open_name > "/dev/stderr"
  }
}

END { unclosed() }

FNR == 1 {
  unclosed()
  file = FILENAME
  open = 0
  head = ""
  classes = 0
}

{
  last = FNR
  line = $0
  if (open) {
    # A body ends at a brace alone on its line (a comment may follow); an
    # enumeration or an initialiser at a brace followed by the rest of its
    # statement.
    end = open_name != "" ? "^ *}[ \t]*$" : "^ *}"
    if (code_of(line) ~ end && indent_of(line) == open_indent) {
      if (open_name != "")
        printf "%s:%d: %s: %d lines\n", FILENAME, open_line, open_name, FNR - open_line + 1
      open = 0
    }
    next
  }
  code = code_of(line)
  indent = indent_of(code)
  # The end of a class whose members are being read.
  if (classes > 0 && code ~ /^ *};$/ && indent == class_indent[classes]) {
    classes--
    head = ""
    next
  }
  if (code ~ /^[ \t]*$/ || code ~ /^[ \t]*#/ || code ~ /^[ \t]*\/?\*/ ||
      code ~ /^ *(public|protected|private)( [A-Za-z]+)?:$/) {
    head = ""
    next
  }
  text = code
  sub(/^ */, "", text)
  if (head == "") {
    head_line = FNR
    head_indent = indent
    head = text
  } else {
    head = head " " text
  }
  if (code ~ /\{$/) {
    if (is_function(head)) {
      open = 1
      open_line = head_line
      open_indent = head_indent
      open_name = name_of(head)
      if (classes > 0 && open_name !~ /::/) open_name = class_name[classes] "::" open_name
    } else if (head ~ /^(template[ \t]*<.*>[ \t]*)?(class|struct|union)[ \t]/) {
      name = head
      sub(/^(template[ \t]*<.*>[ \t]*)?(class|struct|union)[ \t]+/, "", name)
      sub(/[ \t:{].*$/, "", name)
      classes++
      class_indent[classes] = head_indent
      class_name[classes] = (classes > 1 ? class_name[classes - 1] "::" : "") name
    } else if (head !~ /^namespace|^extern/) {
      # An enumeration or an initialiser: skipped to its end like a body.
      open = 1
      open_line = head_line
      open_indent = head_indent
      open_name = ""
    }
    head = ""
  } else if (code ~ /[;}]$/) {
    head = ""
  }
}
