# cmake -DFILE=<file> -P write_checksum.cmake
# Writes <file>.sum holding only the file's SHA-256: ccache reads it (pch_external_checksum) in
# place of hashing a precompiled header of some 200 MB for every compile that uses it.
file(SHA256 "${FILE}" checksum)
file(WRITE "${FILE}.sum" "${checksum}\n")
