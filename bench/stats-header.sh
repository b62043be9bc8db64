# The table's header, matching bench::PrintRatio in stats.h.
printf '| %-44s | %6s | %11s | %4s | %7s | %-3s | %s |\n' measurement ratio min-max runs target met medians
printf '|%s|%s|%s|%s|%s|%s|%s|\n' "----------------------------------------------" "--------" "-------------" "------" "---------" "-----" "---------"
