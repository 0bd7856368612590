// The current result: the run that the report view shows, the plots draw and the downloads
// save, whichever view produced it (the console, the star form or a star file).
import { showReport } from './report.js';
import { drawPlots } from './plots.js';
import { download } from './download.js';
import { lightCurve } from './record.js';

const byId = (id) => document.getElementById(id);

// The last part of a report's name, for the downloaded file.
const baseName = (name) => name.replace(/^.*\//, '');

export function setUpResults({ samples, mainSequence }) {
  let current = null;
  const buttons = {
    report: byId('download-report'), json: byId('download-json'), models: byId('download-models-csv'),
    profiles: byId('download-profiles-csv'), lightcurve: byId('download-lightcurve-csv'),
  };
  const stem = () => baseName(current.reportName).replace(/\.txt$/, '');
  buttons.report.addEventListener('click', () => current && download(baseName(current.reportName), current.report));
  buttons.json.addEventListener('click', () => current?.jsonText &&
    download(`${stem()}.json`, current.jsonText, 'application/json'));
  for (const table of ['models', 'profiles', 'lightcurve']) {
    buttons[table].addEventListener('click', () => current?.csv[table] &&
      download(`${stem()}-${table}.csv`, current.csv[table], 'text/csv'));
  }
  let plotsShown = false;
  const plotsView = byId('view-plots');

  function drawIfShown() {
    if (!current?.json || plotsView.hidden || plotsShown) return;
    plotsShown = true;
    drawPlots(byId('plots'), current.json, samples(), mainSequence());
  }

  return {
    // Makes run ({ report, reportName, json, jsonText, csv }) from source the current result.
    show(run, source) {
      current = run;
      showReport(byId('report'), run.report, source);
      byId('report-source').textContent = `Report ${run.reportName} of ${source}.`;
      byId('plots-source').textContent = run.json ? `Plots of ${source}.` : 'This run has no JSON to plot.';
      for (const button of Object.values(buttons)) button.disabled = false;
      buttons.json.disabled = !run.jsonText;
      // The light curve is offered only for a run with a supernova progenitor among its models.
      const progenitor = Boolean(run.json?.models?.some((m) => lightCurve(m)));
      buttons.lightcurve.hidden = !progenitor;
      buttons.lightcurve.disabled = !progenitor;
      plotsShown = false;
      byId('plots').replaceChildren();
      drawIfShown();
    },
    // The plots are drawn when their view is first shown, at its width.
    viewShown: drawIfShown,
    // Draws the plots anew, as when the sample stars' main sequence has come.
    redraw() {
      plotsShown = false;
      drawIfShown();
    },
  };
}
