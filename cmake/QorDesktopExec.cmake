# qor_desktop_exec(out path): path as the program of a desktop entry's Exec key, quoted where it
# holds a character that the key reserves.
function(qor_desktop_exec out path)
  if(path MATCHES "[ \t\"'\\\\$`<>~|&;*?#()]")
    string(REPLACE "\\" "\\\\\\\\" path "${path}")
    string(REPLACE "\"" "\\\\\"" path "${path}")
    string(REPLACE "`" "\\\\`" path "${path}")
    string(REPLACE "$" "\\\\$" path "${path}")
    set(path "\"${path}\"")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# qor_desktop_entry(template out exec): the entry with its program in place. A plain replace, so
# that the publisher's texts pass as they stand.
function(qor_desktop_entry template out exec)
  file(READ "${template}" text)
  string(REPLACE "@QOR_INSTALL_EXEC@" "${exec}" text "${text}")
  file(WRITE "${out}" "${text}")
endfunction()
