# The files a source of ours reads, for the compile-alone key
# (CompileAloneLauncher.sh). Follows every #include line of the source and of
# each header of ours it reaches, whatever #if surrounds it, so the list is
# never shorter than what the compiler reads.
#
#   awk -v dirs=DIR:DIR... -f CompileAloneInputs.awk SOURCE [FORCED...]
#
# dirs are the include folders that lie in the clone or the build folder, in
# the compiler's order. Prints "F path" for each file of ours (the source and
# the headers found in its folder or in dirs), "S <name>" or "S "name"" for
# each include found in none of them (JUCE's, the system's, the libraries'),
# and "M" when an #include names a macro, which only the preprocessor can
# follow.
function readable(path,    line, status)
{
    status = (getline line < path)
    if (status < 0)
        return 0
    close(path)
    return 1
}

function resolve(fromDir, name, quoted,    i, path)
{
    if (name ~ /^\//)
        return readable(name) ? name : ""
    if (quoted && readable(fromDir "/" name))
        return fromDir "/" name
    for (i = 1; i <= numDirs; ++i)
    {
        path = searchDirs[i] "/" name
        if (readable(path))
            return path
    }
    return ""
}

function enqueue(path)
{
    if (!(path in seen))
    {
        seen[path] = 1
        queue[++tail] = path
    }
}

BEGIN {
    numDirs = split(dirs, searchDirs, ":")
    tail = 0
    for (a = 1; a < ARGC; ++a)
        enqueue(ARGV[a])
    ARGC = 1
    macro = 0

    for (head = 1; head <= tail; ++head)
    {
        file = queue[head]
        print "F " file
        fromDir = file
        if (!sub(/\/[^\/]*$/, "", fromDir))
            fromDir = "."
        while ((getline line < file) > 0)
        {
            if (line !~ /^[ \t]*#[ \t]*include/)
                continue
            rest = line
            sub(/^[ \t]*#[ \t]*include[ \t]*/, "", rest)
            if (match(rest, /^"[^"]+"/) || match(rest, /^<[^>]+>/))
            {
                spelled = substr(rest, 1, RLENGTH)
                found = resolve(fromDir, substr(spelled, 2, RLENGTH - 2), spelled ~ /^"/)
                if (found != "")
                    enqueue(found)
                else
                    system_includes[spelled] = 1
            }
            else
                macro = 1
        }
        close(file)
    }

    for (name in system_includes)
        print "S " name
    if (macro)
        print "M"
}
