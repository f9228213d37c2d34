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
# follow. Each kind comes sorted byte by byte (run it with LC_ALL=C), as
# `sort -u` would give them, so that a key never depends on the order in
# which files are reached.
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

# Prints prefix and each of the count names in list, sorted byte by byte;
# lists are a few dozen names long.
function print_sorted(prefix, list, count,    i, j, name)
{
    for (i = 2; i <= count; ++i)
    {
        name = list[i]
        for (j = i - 1; j >= 1 && list[j] > name; --j)
            list[j + 1] = list[j]
        list[j + 1] = name
    }
    for (i = 1; i <= count; ++i)
        print prefix list[i]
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

    print_sorted("F ", queue, tail)
    num_system = 0
    for (name in system_includes)
        system_list[++num_system] = name
    print_sorted("S ", system_list, num_system)
    if (macro)
        print "M"
}
