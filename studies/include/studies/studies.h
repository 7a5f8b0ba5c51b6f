// Everything of the studies library.
#ifndef STUDIES_STUDIES_H
#define STUDIES_STUDIES_H

#include "studies/cases.h"
#include "studies/distributions.h"
#include "studies/draws.h"
#include "studies/goalseek.h"
#include "studies/montecarlo.h"
#include "studies/results_file.h"
#include "studies/sensitivity.h"
#include "studies/statistics.h"
#include "studies/study.h"

#endif
