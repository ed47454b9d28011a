# The folder overlay of the scripts that lay example projects over each other.

# Copies every file of the folder `from` over the folder `to`, replacing files
# of the same name whatever their times (file(COPY) passes over a file whose
# copy looks up to date).
function(overlay from to)
  file(GLOB_RECURSE files RELATIVE ${from} LIST_DIRECTORIES false ${from}/*)
  foreach(f ${files})
    get_filename_component(dir ${to}/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${from}/${f} ${to}/${f})
  endforeach()
endfunction()
