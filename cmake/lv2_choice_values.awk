# Rewrites the scale points of each choice parameter in a dsp.ttl written by
# JUCE 7.0.5: it gives the k-th of n choices the value k / (n - 1), while the
# parameter's range, and every value sent through patch messages, run from 0
# to n - 1. Each choice gets its index. Toggles (0 and 1) stay as they are.
# usage: awk -f lv2_choice_values.awk dsp.ttl > fixed.ttl
/lv2:portProperty lv2:enumeration/ { choice = ($0 !~ /lv2:toggled/); k = 0 }
choice && /rdf:value / { sub(/rdf:value [^ ;]+/, "rdf:value " k); k++ }
/\] \.$/ { choice = 0 }
{ print }
