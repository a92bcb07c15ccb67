# Writes the site's service worker: the template with the release's name (the version and a
# digest of the files it keeps, so that a rebuilt site with other files is a new release even
# under the same version) and the list of those files.
#
#   cmake -DTEMPLATE=... -DOUTPUT=... -DSITE=... -DVERSION=... "-DFILES=a;b;..." -P service-worker.cmake
set(digests "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING ${digest} 0 12 digest)
set(MARROWEN_RELEASE "${VERSION}-${digest}")
string(REPLACE ";" " " MARROWEN_SITE_FILES "${FILES}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
