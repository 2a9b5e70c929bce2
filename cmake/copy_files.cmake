# Copies FILES (a list, possibly empty) into DEST.
foreach(f ${FILES})
  file(COPY ${f} DESTINATION ${DEST})
endforeach()
