// Checks a report page against the JSON report of the same projects.
// Loaded by the harness page that browser_test.sh writes: the page under
// test is in two iframes (one made 360, 800 and 1400 px wide in turn, one
// opened at #project-3), the JSON is window.EXPECTED. Results go into <pre id="results"> as "ok - ..." and
// "not ok - ..." lines, which the script reads from Chromium's --dump-dom.
(function () {
  'use strict';
  var lines = [];
  var passed = 0;
  var failed = 0;

  function check(condition, what, detail) {
    if (condition) {
      passed += 1;
      lines.push('ok - ' + what);
    } else {
      failed += 1;
      lines.push('not ok - ' + what + (detail === undefined ? '' : ': ' + detail));
    }
  }
  function same(actual, expected, what) {
    check(actual === expected, what,
          'got ' + JSON.stringify(actual) + ', want ' + JSON.stringify(expected));
  }

  // ---- What the page should show for a JSON value (docs: the page's rules).
  var KINDS = ['forms', 'classes', 'modules', 'user_controls'];
  function isErr(v) { return v !== null && typeof v === 'object' && !Array.isArray(v) && 'error' in v; }
  function errText(e) { return 'error ' + e.error + (e.message ? ': ' + e.message : ''); }
  function isInt(v) { return typeof v === 'number' && Number.isInteger(v); }
  function grouped(n) { return n.toLocaleString('en-US', {maximumFractionDigits: 0}); }
  function shown(v) {
    if (isErr(v)) return errText(v);
    if (isInt(v)) return grouped(v);
    if (typeof v === 'string') return v === '' ? '—' : pageText(v);
    if (Array.isArray(v)) return v.length ? v.map(shown).join(', ') : '—';
    if (v === null || v === undefined) return '—';
    return JSON.stringify(v);
  }
  // A page cannot carry control characters other than tab and line ends:
  // each shows as U+FFFD, so something is seen where the report has one.
  function pageText(text) { return text.replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/g, '\ufffd'); }
  // One decimal as the report writes it (C's printf): an exact half goes to
  // the even digit (6.25 is 6.2), where toFixed would round it up.
  function percent(part, whole) {
    if (!(whole > 0)) return '—';
    var value = 100 * part / whole, twentieths = value * 20;
    if (twentieths === Math.round(twentieths) && twentieths % 2 === 1) {
      var tenths = Math.floor(value * 10);
      return ((tenths % 2 === 0 ? tenths : tenths + 1) / 10).toFixed(1) + '%';
    }
    return value.toFixed(1) + '%';
  }
  function baseName(path) { return String(path || '').split(/[\\/]/).pop(); }
  function titleOf(project, index) {
    var s = project.settings || {};
    if (typeof s.title === 'string' && s.title) return pageText(s.title);
    if (typeof s.name === 'string' && s.name) return pageText(s.name);
    return pageText(baseName(project.path)) || 'Project ' + index;
  }
  function versionOf(settings) {
    if (isErr(settings)) return '?';
    return ['major_version', 'minor_version', 'revision_version'].map(function (k) {
      var v = settings ? settings[k] : undefined;
      if (isErr(v)) return '?';
      return isInt(v) && v !== -1 ? String(v) : '—';
    }).join('.');
  }
  function membersOf(project) {
    var all = [];
    KINDS.forEach(function (kind) {
      if (Array.isArray(project[kind])) project[kind].forEach(function (m) { all.push({kind: kind, m: m}); });
    });
    return all;
  }
  function wholeError(m) {
    if (isErr(m)) return m;
    if (m && isErr(m.metrics)) return m.metrics;
    return null;
  }
  function metric(m, key) {
    var whole = wholeError(m);
    if (whole) return whole;
    return m && m.metrics ? m.metrics[key] : undefined;
  }

  // ---- The checks.
  function checkSafety(win, doc, name) {
    same(win.__pwned, undefined, name + ': no script from the data ran');
    same(doc.querySelectorAll('script').length, 1, name + ': the page has its one script');
    same(doc.querySelectorAll('img,iframe,object,embed,link,base,form,input:not([type=search]),textarea').length, 0,
         name + ': no element that loads or submits anything');
    same(doc.querySelectorAll('input[name],input[form]').length, 0, name + ': the search boxes submit nothing');
    same(doc.querySelectorAll('style').length, 1, name + ': the page has its one style sheet');
    // The page's own bold text is the numbers of its summary line.
    var bold = Array.prototype.filter.call(doc.querySelectorAll('b,i,u,em,strong,font,marquee'), function (el) {
      return el.tagName !== 'B' || el.children.length > 0 || !/^[0-9,]+$/.test(el.textContent);
    }).map(function (el) { return el.outerHTML; });
    same(bold.join(' '), '', name + ': no markup from the data');
    var handlers = [];
    Array.prototype.forEach.call(doc.querySelectorAll('*'), function (el) {
      Array.prototype.forEach.call(el.attributes, function (a) {
        if (/^on/i.test(a.name)) handlers.push(el.tagName + '[' + a.name + ']');
      });
    });
    same(handlers.join(' '), '', name + ': no event-handler attributes');
    var outside = [];
    Array.prototype.forEach.call(doc.querySelectorAll('[href],[src],[xlink\\:href]'), function (el) {
      var href = el.getAttribute('href') || el.getAttribute('src') || '';
      if (href.charAt(0) !== '#') outside.push(href);
    });
    same(outside.join(' '), '', name + ': every link stays in the page');
    var dangling = [];
    Array.prototype.forEach.call(doc.querySelectorAll('a[href^="#"]'), function (a) {
      var id = decodeURIComponent(a.getAttribute('href').slice(1));
      if (!doc.getElementById(id)) dangling.push(a.getAttribute('href'));
    });
    same(dangling.slice(0, 5).join(' '), '', name + ': every link leads to a place in the page');
    var policy = doc.querySelector('meta[http-equiv="Content-Security-Policy"]');
    check(policy && /default-src 'none'/.test(policy.content), name + ': content security policy');
  }

  function checkCards(doc, report) {
    var projects = report.projects || [];
    same(doc.querySelectorAll('article.card').length, projects.length, 'one card per project');
    projects.forEach(function (project, i) {
      var n = i + 1;
      var card = doc.querySelector('article.card[data-project="' + n + '"]');
      var where = 'card ' + n;
      if (!card) { check(false, where + ' exists'); return; }
      same(card.querySelector('.card-title').textContent, titleOf(project, n), where + ' title');
      same(card.querySelector('.path').textContent, pageText(String(project.path || '')), where + ' path');
      var problems = problemsOf(project);
      same(card.querySelector('.status').textContent,
           problems ? grouped(problems) + (problems === 1 ? ' problem' : ' problems') : 'No problems',
           where + ' badge: what failed, each once');
      if (isErr(project.error)) {
        same(card.querySelector('.card-error').textContent, errText(project.error), where + ' error');
        return;
      }
      same(card.querySelector('.version').textContent, versionOf(project.settings), where + ' version');
      KINDS.forEach(function (kind) {
        var c = project[kind];
        var want = Array.isArray(c) ? grouped(c.length) : isErr(c) ? '⚠' : '—';
        same(card.querySelector('[data-kind="' + kind + '"] .count').textContent, want,
             where + ' ' + kind + ' count');
        if (isErr(c)) {
          var notes = Array.prototype.map.call(card.querySelectorAll('.card-note'),
                                               function (li) { return li.textContent; });
          check(notes.some(function (t) { return t.indexOf(errText(c)) >= 0; }),
                where + ' ' + kind + ' error noted', notes.join(' | '));
        }
      });
      var total = 0, t = 0, c = 0, b = 0;
      membersOf(project).forEach(function (x) {
        var lines = metric(x.m, 'total_lines'), com = metric(x.m, 'comment_lines'), bl = metric(x.m, 'blank_lines');
        if (isInt(lines)) total += lines;
        if (isInt(lines) && isInt(com) && isInt(bl)) { t += lines; c += com; b += bl; }
      });
      same(card.querySelector('.total-lines').textContent, grouped(total), where + ' total lines');
      same(card.querySelector('.comment-ratio').textContent, percent(c, t), where + ' comment ratio');
      same(card.querySelector('.blank-ratio').textContent, percent(b, t), where + ' blank ratio');
    });
  }

  function checkCharts(doc, report) {
    (report.projects || []).forEach(function (project, i) {
      if (isErr(project.error)) return;
      var section = doc.getElementById('project-' + (i + 1));
      var where = 'project ' + (i + 1);
      var members = membersOf(project);
      if ((report.projects || []).length > 10) {
        same(section.querySelector('figure.chart'), null, where + ' folded among many: no charts of its own');
        return;
      }
      var chart = section.querySelector('figure[data-chart="lines"]');
      var numbers = [], errors = 0;
      members.forEach(function (x) {
        var v = metric(x.m, 'total_lines');
        if (isInt(v)) numbers.push(v);
        else if (isErr(v)) errors += 1;
      });
      numbers.sort(function (a, b) { return b - a; });
      var bars = chart.querySelectorAll('rect.bar');
      same(bars.length, numbers.length, where + ' lines chart: one bar per member with a number');
      var labels = Array.prototype.map.call(bars, function (bar) {
        var text = bar.nextElementSibling;
        return text && text.classList.contains('bar-value') ? text.textContent : '(no label)';
      });
      same(labels.join(' '), numbers.map(function (n) { return n ? grouped(n) : '(no label)'; }).join(' '),
           where + ' lines chart: each bar labelled with its number, largest first, no label on an empty bar');
      var widths = Array.prototype.map.call(bars, function (bar) { return bar.getBoundingClientRect().width; });
      check(widths.every(function (w, k) { return k === 0 || w <= widths[k - 1] + 0.5; }) &&
            (widths.length === 0 || widths[0] > 100),
            where + ' lines chart: bars drawn to scale', widths.join(','));
      same(chart.querySelectorAll('.bar-error').length, errors, where + ' lines chart: error members marked');
      same(chart.querySelectorAll('text.label-error').length, errors, where + ' lines chart: error labels');

      var forms = members.filter(function (x) { return x.kind === 'forms'; });
      var formChart = section.querySelector('figure[data-chart="controls"]');
      if (forms.length) {
        var want = 0;
        forms.forEach(function (x) {
          if (isInt(metric(x.m, 'controls'))) want += 1;
          if (isInt(metric(x.m, 'menus'))) want += 1;
        });
        same(formChart ? formChart.querySelectorAll('rect.bar').length : -1, want,
             where + ' controls and menus chart: a bar per number');
        // Side by side: a form's menus bar right of its controls bar, at its height.
        var stacked = [];
        Array.prototype.forEach.call(formChart ? formChart.querySelectorAll('g.row') : [], function (row) {
          var bars = row.querySelectorAll('rect.bar');
          if (bars.length !== 2) return;
          var a = bars[0].getBoundingClientRect(), b = bars[1].getBoundingClientRect();
          if (b.left < a.right + 20 || Math.abs(a.top + a.height / 2 - (b.top + b.height / 2)) > 0.5)
            stacked.push(row.getAttribute('data-key'));
        });
        same(stacked.join(' '), '', where + ' controls and menus chart: the two bars of a form side by side');
      } else {
        same(formChart, null, where + ' no form chart without forms');
      }
      check(section.querySelector('figure[data-chart="split"]') !== null, where + ' split chart');
      check(section.querySelector('figure[data-chart="procedures"]') !== null, where + ' procedures chart');
    });
  }

  function checkTables(doc, report) {
    (report.projects || []).forEach(function (project, i) {
      if (isErr(project.error)) return;
      var n = i + 1;
      KINDS.forEach(function (kind) {
        var where = 'project ' + n + ' ' + kind;
        var c = project[kind];
        var block = doc.querySelector('#project-' + n + ' .kind-block[data-kind="' + kind + '"]');
        if (isErr(c)) {
          same(block.querySelector('.block-error').textContent, errText(c), where + ': collection error in place');
          return;
        }
        if (!Array.isArray(c) || c.length === 0) return;
        var table = block.querySelector('table');
        var rows = table.tBodies[0].rows;
        same(rows.length, c.length, where + ': a row per member');
        // The columns: Key, Name, then the member's metrics in the JSON's order.
        var complete = c.filter(function (m) { return !wholeError(m); })[0];
        if (complete) {
          same(table.tHead.rows[0].cells.length, 2 + Object.keys(complete.metrics).length,
               where + ': a column per metric');
        }
        var mismatches = [];
        c.forEach(function (m, r) {
          var row = rows[r];
          if (!row) return;
          var key = row.cells[0].textContent;
          if (key !== shown(m.key)) mismatches.push(r + ' key ' + key);
          var name = row.cells[1].textContent;
          if (name !== shown(m.name)) mismatches.push(r + ' name ' + name);
          var across = row.querySelector('.row-error');
          if (across) {
            var whole = wholeError(m);
            var first = whole || (m.metrics && m.metrics[Object.keys(m.metrics)[0]]);
            if (!isErr(first) || across.textContent !== errText(first)) mismatches.push(r + ' row error ' + across.textContent);
            if (!whole) {
              Object.keys(m.metrics).forEach(function (k) {
                if (!isErr(m.metrics[k]) || errText(m.metrics[k]) !== across.textContent) mismatches.push(r + ' ' + k + ' not the row error');
              });
            }
            return;
          }
          Object.keys(m.metrics || {}).forEach(function (k, column) {
            var cell = row.cells[2 + column];
            var text = cell ? cell.textContent : '(no cell)';
            if (text !== shown(m.metrics[k])) mismatches.push(r + ' ' + k + ' ' + text + ' != ' + shown(m.metrics[k]));
          });
        });
        same(mismatches.join('; '), '', where + ': every cell equals the JSON');
      });
    });
  }

  // The project file part of each section: heading, settings and lists.
  function checkDetails(doc, report) {
    (report.projects || []).forEach(function (project, i) {
      var n = i + 1;
      var where = 'project ' + n;
      var section = doc.getElementById('project-' + n);
      if (!section) { check(false, where + ' section exists'); return; }
      same(section.querySelector('.section-head h2').textContent, titleOf(project, n), where + ' heading');
      same(section.querySelector('.section-head .path').textContent, pageText(String(project.path || '')),
           where + ' heading path');
      if (isErr(project.error)) return;
      var settings = project.settings;
      if (isErr(settings)) {
        same(section.querySelector('.settings-block .block-error').textContent, errText(settings),
             where + ' settings error in place');
      } else if (settings && typeof settings === 'object') {
        var table = section.querySelector('table.settings');
        var rows = table ? table.tBodies[0].rows : [];
        var wrong = [];
        same(rows.length, Object.keys(settings).length, where + ' settings: a row per setting');
        // In the JSON's order, which is the settings table's.
        Object.keys(settings).forEach(function (key, k) {
          var v = settings[key];
          var row = rows[k];
          var want = v === -1 ? '—' : shown(v);  // -1 is a number that is not set
          var got = row && row.cells[1] ? row.cells[1].textContent : '(no row)';
          if (got !== want) wrong.push(key + ' ' + JSON.stringify(got) + ' != ' + JSON.stringify(want));
        });
        same(wrong.join('; '), '', where + ' settings: every value equals the JSON');
      }
      ['objects', 'references'].forEach(function (field) {
        var list = project[field];
        var block = section.querySelector('.list-block[data-list="' + field + '"]');
        if (isErr(list)) {
          same(block.querySelector('.block-error').textContent, errText(list), where + ' ' + field + ' error in place');
        } else if (Array.isArray(list)) {
          var items = Array.prototype.map.call(block.querySelectorAll('li'), function (li) { return li.textContent; });
          same(JSON.stringify(items), JSON.stringify(list.map(shown)), where + ' ' + field + ': every item equals the JSON');
        }
      });
    });
  }

  function sortColumn(table, label) {
    var heads = table.tHead.rows[0].cells;
    for (var k = 0; k < heads.length; k++) {
      if (heads[k].textContent.replace(/\s+/g, ' ').trim() === label) return k;
    }
    return -1;
  }
  // What a cell sorts by: its text, a number without its separators in a
  // numeric column; nothing for an error or an absent value.
  function sortKey(cell, numeric) {
    if (!cell || cell.classList.contains('na') || cell.classList.contains('cell-error')) return null;
    return numeric ? cell.textContent.replace(/[,%]/g, '') : cell.textContent;
  }
  function columnKeys(table, column) {
    var numeric = table.tHead.rows[0].cells[column].classList.contains('num');
    return Array.prototype.map.call(table.tBodies[0].rows, function (row) {
      return sortKey(row.cells[column], numeric);
    });
  }
  var collator = new Intl.Collator(undefined, {numeric: true, sensitivity: 'base'});
  function ordered(keys, numeric, ascending) {
    var seenNull = false;
    for (var k = 0; k < keys.length; k++) {
      if (keys[k] === null) { seenNull = true; continue; }
      if (seenNull) return false;  // a value after an error
      if (k === 0 || keys[k - 1] === null) continue;
      var a = keys[k - 1], b = keys[k];
      var order = numeric ? Number(a) - Number(b) : collator.compare(a, b);
      if (ascending ? order > 0 : order < 0) return false;
    }
    return true;
  }
  function checkSorting(doc) {
    var tables = Array.prototype.filter.call(doc.querySelectorAll('table.sortable'), function (t) {
      return t.tBodies[0].rows.length >= 2 && sortColumn(t, 'Lines') >= 0;
    });
    check(tables.length > 0, 'a sortable table with two rows or more');
    tables.forEach(function (table) {
      var where = 'sorting ' + (table.getAttribute('data-kind') || table.getAttribute('data-table')) +
                  ' of project ' + (table.getAttribute('data-project') || '-');
      var lines = sortColumn(table, 'Lines');
      var th = table.tHead.rows[0].cells[lines];
      var before = table.tBodies[0].rows.length;
      var footer = table.tFoot ? table.tFoot.rows[0].textContent : '';
      th.querySelector('button').click();
      same(th.getAttribute('aria-sort'), 'descending', where + ': first click on Lines sorts largest first');
      check(ordered(columnKeys(table, lines), true, false), where + ': rows in descending order, errors last',
            columnKeys(table, lines).join(','));
      th.querySelector('button').click();
      same(th.getAttribute('aria-sort'), 'ascending', where + ': second click reverses');
      check(ordered(columnKeys(table, lines), true, true), where + ': rows in ascending order, errors last',
            columnKeys(table, lines).join(','));
      var label = {portfolio: 'Project', members: 'Member'}[table.getAttribute('data-table')] || 'Name';
      var nameColumn = sortColumn(table, label);
      var nameHead = table.tHead.rows[0].cells[nameColumn];
      nameHead.querySelector('button').click();
      same(nameHead.getAttribute('aria-sort'), 'ascending', where + ': a text column sorts A to Z first');
      same(th.getAttribute('aria-sort'), null, where + ': only one column marked sorted');
      check(ordered(columnKeys(table, nameColumn), false, true), where + ': rows by name',
            columnKeys(table, nameColumn).join(','));
      same(table.tBodies[0].rows.length, before, where + ': no row lost');
      same(table.tFoot ? table.tFoot.rows[0].textContent : '', footer, where + ': totals stay below');
    });
  }

  function checkPhone(win, doc) {
    var width = win.innerWidth;
    check(doc.documentElement.scrollWidth <= width + 1, 'phone width: nothing wider than the screen',
          doc.documentElement.scrollWidth + ' > ' + width);
    // What is shown: the folded sections' insides are measured with the
    // folds open (checkCardBoxes).
    var wide = [];
    Array.prototype.forEach.call(doc.querySelectorAll('article.card, figure.chart, .table-wrap'), function (el) {
      if (el.closest('details:not([open])')) return;
      var box = el.getBoundingClientRect();
      if (box.right > width + 1) wide.push(el.className + ' ' + Math.round(box.right));
    });
    same(wide.join(', '), '', 'phone width: cards, charts and tables fit');
    // Font sizes follow the elements' kinds and classes: one of each is measured.
    var small = [], seen = {};
    Array.prototype.forEach.call(doc.querySelectorAll('svg text, td, .card-title'), function (el) {
      if (el.closest('details:not([open])')) return;
      var kind = el.tagName + '.' + el.getAttribute('class') + '<' + el.parentElement.tagName + '.' +
                 el.parentElement.getAttribute('class');
      if (seen[kind]) return;
      seen[kind] = true;
      var size = parseFloat(win.getComputedStyle(el).fontSize);
      if (size < 10) small.push(el.tagName + ' ' + size);
    });
    same(small.slice(0, 5).join(', '), '', 'phone width: text stays readable (10px or more)');
  }


  // ---- The tables that lead the page.
  function rowsOf(doc, name) {
    var table = doc.querySelector('table[data-table="' + name + '"]');
    return table ? Array.prototype.slice.call(table.tBodies[0].rows) : [];
  }
  function visible(rows) { return rows.filter(function (r) { return !r.hidden; }); }
  function problemsOf(project) {
    if (isErr(project.error)) return 1;
    var count = 0;
    if (isErr(project.settings)) count += 1;
    else Object.keys(project.settings || {}).forEach(function (k) { if (isErr(project.settings[k])) count += 1; });
    ['objects', 'references'].concat(KINDS).forEach(function (f) { if (isErr(project[f])) count += 1; });
    membersOf(project).forEach(function (x) {
      if (wholeError(x.m)) { count += 1; return; }
      var metrics = x.m.metrics || {};
      if (Object.keys(metrics).some(function (k) { return isErr(metrics[k]); })) count += 1;
    });
    return count;
  }

  function checkHeader(doc, report) {
    var projects = report.projects || [];
    var members = 0, lines = 0;
    projects.forEach(function (p) {
      membersOf(p).forEach(function (x) { members += 1; var v = metric(x.m, 'total_lines'); if (isInt(v)) lines += v; });
    });
    var totals = report.totals;
    check(totals && typeof totals === 'object', 'the JSON report has its totals');
    if (!totals) return;
    var problems = 0;
    Object.keys(totals.problems || {}).forEach(function (k) { problems += totals.problems[k]; });
    function shownTotal(key) {
      var li = doc.querySelector('.summary li[data-total="' + key + '"] b');
      return li ? li.textContent : null;
    }
    [['projects', totals.projects], ['members', totals.members], ['distinct_files', totals.distinct_files],
     ['lines', totals.lines], ['problems', problems]].forEach(function (t) {
      same(shownTotal(t[0]), grouped(t[1]), 'header: ' + t[0] + ' total as the JSON report');
    });
    same(shownTotal('unlisted_files'), totals.unlisted_files ? grouped(totals.unlisted_files) : null,
         'header: unlisted files as the JSON report');
    same(doc.querySelectorAll('.problems tbody tr').length, problems,
         'problems: one row per problem the JSON report counts');
    same(members, totals.members, 'the JSON lists as many members as its totals count');
    void lines;
    var time = doc.querySelector('.made time');
    same(time ? time.getAttribute('datetime') : null, window.EXPECTED_TIME, 'header: the time the run was given');
    same((doc.querySelector('.made-by') || {}).textContent, 'larkspan ' + report.larkspan, 'header: the version');
    var inputs = doc.querySelectorAll('.made .input');
    check(inputs.length > 0, 'header: the inputs are named');
  }

  function checkPortfolio(doc, report) {
    var projects = report.projects || [];
    var rows = rowsOf(doc, 'portfolio');
    same(rows.length, projects.length, 'portfolio: a row per project');
    var wrong = [];
    projects.forEach(function (project, i) {
      var row = rows[i];
      if (!row) return;
      var cells = Array.prototype.map.call(row.cells, function (c) { return c.textContent; });
      var want = [titleOf(project, i + 1), pageText(String(project.path || ''))];
      if (isErr(project.error)) {
        want = want.concat(['Not read', '—', '—', '—', '—']);
      } else {
        var t = 0, c = 0, total = 0;
        membersOf(project).forEach(function (x) {
          var l = metric(x.m, 'total_lines'), cm = metric(x.m, 'comment_lines'), bl = metric(x.m, 'blank_lines');
          if (isInt(l)) total += l;
          if (isInt(l) && isInt(cm) && isInt(bl)) { t += l; c += cm; }
        });
        var type = project.settings && typeof project.settings.type === 'string' ? project.settings.type : '';
        want = want.concat([type ? pageText(type) : '—', versionOf(project.settings),
                            grouped(membersOf(project).length), grouped(total), percent(c, t)]);
      }
      want.push(grouped(problemsOf(project)));
      // Long texts are cut in the table (the section shows them whole).
      var got = cells.map(function (text, k) {
        var cut = text.slice(-1) === '…' && want[k] && want[k].indexOf(text.slice(0, -1)) === 0;
        return cut ? want[k] : text;
      });
      if (JSON.stringify(got) !== JSON.stringify(want)) wrong.push(JSON.stringify(got) + ' != ' + JSON.stringify(want));
      var link = row.querySelector('a');
      if (!link || link.getAttribute('href') !== '#project-' + (i + 1)) wrong.push((i + 1) + ' link');
    });
    same(wrong.slice(0, 3).join('; '), '', 'portfolio: every row equals the JSON and links to its section');

    var all = [];
    projects.forEach(function (p, i) {
      membersOf(p).forEach(function (x) {
        var v = metric(x.m, 'total_lines');
        all.push({project: i + 1, name: pageText(String(x.m.name || '')), lines: isInt(v) ? v : -1});
      });
    });
    var members = rowsOf(doc, 'members');
    same(members.length, all.length, 'members: a row per member of every project');
    same(visible(members).length, Math.min(50, all.length), 'members: the first 50 shown');
    var lines = visible(members).map(function (r) { var k = sortKey(r.cells[3], true); return k === null ? -1 : Number(k); });
    all.sort(function (a, b) { return b.lines - a.lines; });
    same(lines.join(','), all.slice(0, 50).map(function (m) { return m.lines; }).join(','),
         'members: the largest by lines first');
    same(doc.querySelectorAll('.problems tbody tr').length,
         projects.reduce(function (n, p) { return n + problemsOf(p); }, 0),
         'problems: one row per thing that failed');
  }

  function type(win, input, text) {
    input.value = text;
    input.dispatchEvent(new win.Event('input', {bubbles: true}));
  }
  function checkFiltering(win, doc, report) {
    [['portfolio', 0], ['members', 0]].forEach(function (c) {
      var name = c[0];
      var input = doc.querySelector('input[data-filter="' + name + '"]');
      var rows = rowsOf(doc, name);
      if (!input || rows.length === 0) { check(false, name + ': a search box'); return; }
      var before = visible(rows).length;
      var pick = rows[rows.length - 1];
      var word = pick.cells[0].textContent.toLowerCase();
      type(win, input, word.toUpperCase());
      var shown = visible(rows);
      check(shown.indexOf(pick) >= 0, name + ': filtering finds the row typed', word);
      same(shown.filter(function (r) { return r.textContent.toLowerCase().indexOf(word) < 0; }).length, 0,
           name + ': filtering hides every row without the text');
      same(rows.filter(function (r) { return r.hidden && r.textContent.toLowerCase().indexOf(word) >= 0; }).length, 0,
           name + ': filtering keeps every row with the text');
      type(win, input, 'no such thing \u2603');
      same(visible(rows).length, 0, name + ': a text found nowhere shows no row');
      var note = input.closest('section').querySelector('.no-match');
      check(note && !note.hidden, name + ': and says so');
      type(win, input, '');
      same(visible(rows).length, before, name + ': an empty box shows the rows as before');
    });
    var button = doc.querySelector('button[data-show-all="members"]');
    var members = rowsOf(doc, 'members');
    if (members.length > 50) {
      // Sorted, the table still shows its first 50 rows: the first 50 by the new order.
      var lines = sortColumn(sortable(doc, 'members'), 'Lines');
      sortable(doc, 'members').tHead.rows[0].cells[lines].querySelector('button').click();
      var order = rowsOf(doc, 'members');
      same(order.map(function (r) { return r.hidden ? 'h' : 's'; }).join('').indexOf('h'), 50,
           'members: sorted, the first 50 rows in the new order are shown');
      check(button !== null, 'members: a show-all button past 50');
      if (button) button.click();
      same(visible(members).length, members.length, 'members: show all shows every row');
    } else {
      same(button, null, 'members: no show-all button for 50 or fewer');
    }
  }

  // No two text boxes of a card intersect: each text's own extent (its
  // range, clipped by an ancestor that clips) against every other.
  function textBoxes(win, card, clips) {
    var boxes = [];
    var walker = card.ownerDocument.createTreeWalker(card, 4 /* text */);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim()) continue;
      var range = card.ownerDocument.createRange();
      range.selectNodeContents(node);
      Array.prototype.forEach.call(range.getClientRects(), function (r) {
        var box = {left: r.left, right: r.right, top: r.top, bottom: r.bottom};
        for (var el = node.parentElement; el && el !== card.parentElement; el = el.parentElement) {
          if (!clips.has(el)) {
            var style = win.getComputedStyle(el);
            clips.set(el, style.overflowX !== 'visible' || style.overflowY !== 'visible' ? el.getBoundingClientRect() : null);
          }
          var clip = clips.get(el);
          if (clip) {
            box.left = Math.max(box.left, clip.left); box.right = Math.min(box.right, clip.right);
            box.top = Math.max(box.top, clip.top); box.bottom = Math.min(box.bottom, clip.bottom);
          }
        }
        if (box.right - box.left > 0.5 && box.bottom - box.top > 0.5) boxes.push({box: box, text: node.textContent.trim()});
      });
    }
    return boxes;
  }
  // The page's frame at each width: every fold opened for the measuring, and
  // closed again after.
  function checkCardBoxes(frameElement, widths) {
    var win = frameElement.contentWindow, doc = frameElement.contentDocument;
    var closed = Array.prototype.filter.call(doc.querySelectorAll('details.fold'), function (d) { return !d.open; });
    closed.forEach(function (d) { d.open = true; });
    widths.forEach(function (width) {
      frameElement.width = width;
      var overlaps = [], outside = [], wideCards = [];
      var cards = doc.querySelectorAll('article.card');
      var clips = new Map();
      Array.prototype.forEach.call(cards, function (card) {
        var edge = card.getBoundingClientRect();
        if (edge.right > win.innerWidth + 1) wideCards.push(card.getAttribute('data-project'));
        var boxes = textBoxes(win, card, clips);
        for (var a = 0; a < boxes.length; a++) {
          var p = boxes[a].box;
          if (p.left < edge.left - 0.5 || p.right > edge.right + 0.5) outside.push(boxes[a].text);
          for (var b = a + 1; b < boxes.length; b++) {
            var q = boxes[b].box;
            if (p.left < q.right - 0.5 && q.left < p.right - 0.5 && p.top < q.bottom - 0.5 && q.top < p.bottom - 0.5)
              overlaps.push(boxes[a].text + ' / ' + boxes[b].text);
          }
        }
      });
      same(win.innerWidth, width, width + ' px: the frame is that wide');
      check(cards.length > 0, width + ' px: cards measured');
      same(overlaps.slice(0, 5).join('; '), '', width + ' px: no two texts of a card overlap');
      same(outside.slice(0, 5).join('; '), '', width + ' px: every text of a card stays inside it');
      same(wideCards.slice(0, 5).join(', '), '', width + ' px: every card fits in the page');
      var wide = [];
      Array.prototype.forEach.call(doc.querySelectorAll('.table-wrap'), function (w) {
        if (w.getBoundingClientRect().right > win.innerWidth + 1) wide.push(w.firstChild.getAttribute('data-table') || 'table');
      });
      same(wide.slice(0, 5).join(', '), '', width + ' px: every table fits or scrolls inside the page');
      var sticky = doc.querySelector('table[data-table="portfolio"] td.first');
      same(sticky ? win.getComputedStyle(sticky).position : null, 'sticky', width + ' px: the first column stays in view');
    });
    closed.forEach(function (d) { d.open = false; });
  }

  // Opened at #project-3, the page shows that project's heading.
  function checkAnchor(win, doc, report) {
    if ((report.projects || []).length < 3) return;
    var heading = doc.querySelector('#project-3 .section-head h2');
    var box = heading ? heading.getBoundingClientRect() : null;
    check(box && box.top >= 0 && box.bottom <= win.innerHeight && box.height > 0,
          'at #project-3 the heading of project 3 is in view', box ? box.top + '..' + box.bottom : 'none');
    same(doc.querySelector('#project-3 details.fold').open, true, 'at #project-3 its section is open');
  }

  function sortable(doc, name) { return doc.querySelector('table[data-table="' + name + '"]'); }
  function checkSortingEveryColumn(doc) {
    ['portfolio', 'members', 'problems'].forEach(function (name) {
      var table = sortable(doc, name);
      if (!table || table.tBodies[0].rows.length < 2) return;
      var heads = table.tHead.rows[0].cells;
      var bad = [];
      Array.prototype.forEach.call(heads, function (th, column) {
        var numeric = th.classList.contains('num');
        var button = th.querySelector('button');
        button.click();
        var first = th.getAttribute('aria-sort') === 'ascending';
        if (!ordered(columnKeys(table, column), numeric, first)) bad.push(th.textContent + ' first click');
        button.click();
        if (!ordered(columnKeys(table, column), numeric, !first)) bad.push(th.textContent + ' second click');
      });
      same(bad.join(', '), '', name + ': sorted by every column both ways');
    });
  }

  window.addEventListener('load', function () {
    var out = document.getElementById('results');
    try {
      var report = window.EXPECTED;
      // One frame of the page, made 360, 800 and 1400 px wide in turn, and
      // one opened at #project-3.
      var pageFrame = document.getElementById('page');
      var anchorFrame = document.getElementById('anchor');
      var dw = pageFrame.contentWindow, dd = pageFrame.contentDocument;
      check(dd && dd.querySelector('.page') !== null, 'the page loaded');
      // Each step's time goes into the results (read by people, asserted nowhere).
      function step(name, run) {
        var started = performance.now();
        run();
        lines.push('time ' + name + ' ' + Math.round(performance.now() - started) + ' ms');
      }
      step('safety', function () { checkSafety(dw, dd, 'page'); });
      step('header', function () { checkHeader(dd, report); });
      step('anchor', function () { checkAnchor(anchorFrame.contentWindow, anchorFrame.contentDocument, report); });
      step('portfolio', function () { checkPortfolio(dd, report); });
      step('cards', function () { checkCards(dd, report); });
      step('charts', function () { checkCharts(dd, report); });
      step('tables', function () { checkTables(dd, report); });
      step('details', function () { checkDetails(dd, report); });
      pageFrame.width = 360;
      step('phone', function () { checkPhone(dw, dd); });
      lines.push('height phone ' + dd.documentElement.scrollHeight);
      pageFrame.width = 1400;
      lines.push('height desktop ' + dd.documentElement.scrollHeight);
      step('filtering', function () { checkFiltering(dw, dd, report); });
      step('sorting every column', function () { checkSortingEveryColumn(dd); });
      step('sorting', function () { checkSorting(dd); });  // it reorders the rows
      // Last: once every fold has been open, the page's frame is slow to change.
      step('boxes', function () { checkCardBoxes(pageFrame, [360, 800, 1400]); });
    } catch (e) {
      check(false, 'the checks ran to the end', e && e.stack ? e.stack : String(e));
    }
    lines.push('summary ' + passed + ' passed, ' + failed + ' failed');
    out.textContent = lines.join('\n');
  });
})();
