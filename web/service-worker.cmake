# Writes the site's service worker: the template with the release's name (the version and a
# digest of the files it keeps, so that a rebuilt site with other files is a new release even
# under the same version) and the list of those files, each with its SHA-256.
#
#   cmake -DTEMPLATE=... -DOUTPUT=... -DSITE=... -DVERSION=... "-DFILES=a;b;..." -P service-worker.cmake
set(entries "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} digest)
  list(APPEND entries "${file}=${digest}")
endforeach()
string(REPLACE ";" " " MARROWEN_SITE_FILES "${entries}")
string(SHA256 digest "${MARROWEN_SITE_FILES}")
string(SUBSTRING ${digest} 0 12 digest)
set(MARROWEN_RELEASE "${VERSION}-${digest}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
