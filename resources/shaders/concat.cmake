# Writes OUTPUT from the files of INPUTS (paths separated by "|"), one after the other.
string(REPLACE "|" ";" INPUTS "${INPUTS}")
file(WRITE ${OUTPUT} "")
foreach(input ${INPUTS})
  file(READ ${input} text)
  file(APPEND ${OUTPUT} "${text}\n")
endforeach()
