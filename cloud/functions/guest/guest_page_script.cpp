#include "functions/guest/guest_page_script.h"

namespace GuestPageScript {

QByteArray source()
{
    return QByteArrayLiteral(R"js('use strict';
(function () {
  function rupees(value) { return '\u20b9' + Math.round(value); }

  // "/app/#/menu/<store>?…" as the hosted web app's links read: the page itself.
  function forward() {
    if (location.pathname !== '/app/' || location.hash.indexOf('#/') !== 0)
      return;
    var target = location.hash.slice(1);
    if (/^\/(menu|order|rate|reserve)\/[A-Za-z0-9_-]+/.test(target))
      location.replace(target);
  }

  function menu() {
    var inputs = Array.prototype.slice.call(document.querySelectorAll('input.qty'));
    var checkout = document.getElementById('checkout');
    if (!inputs.length || !checkout)
      return;
    var bar = document.createElement('button');
    bar.type = 'button';
    bar.id = 'summary';
    bar.className = 'summary';
    bar.hidden = true;
    bar.addEventListener('click', function () { checkout.scrollIntoView(); });
    document.querySelector('main').appendChild(bar);
    var line = document.getElementById('checkoutLine');

    function quantityOf(input) {
      var quantity = parseInt(input.value, 10);
      return isFinite(quantity) && quantity > 0 ? quantity : 0;
    }
    function refresh() {
      var count = 0, total = 0;
      inputs.forEach(function (input) {
        var quantity = quantityOf(input);
        count += quantity;
        total += quantity * (parseFloat(input.getAttribute('data-price')) || 0);
      });
      bar.hidden = count === 0;
      bar.textContent = 'View Order  |  ' + rupees(total);
      if (line)
        line.textContent = count + ' items  |  Total: ' + rupees(total);
    }
    inputs.forEach(function (input) {
      function stepper(text, title, delta) {
        var button = document.createElement('button');
        button.type = 'button';
        button.className = 'stepper';
        button.title = title;
        button.setAttribute('aria-label', title);
        button.textContent = text;
        button.addEventListener('click', function () {
          input.value = String(Math.min(9999, Math.max(0, quantityOf(input) + delta)));
          refresh();
        });
        return button;
      }
      var holder = input.parentNode;
      holder.insertBefore(stepper('\u2212', 'Remove one', -1), input);
      holder.appendChild(stepper('+', 'Add one', 1));
      input.addEventListener('input', refresh);
    });
    refresh();
  }

  // The steps follow the stored order: the page asks for itself again every 5 s.
  function status() {
    var steps = document.querySelector('ol.steps');
    if (!steps)
      return;
    setInterval(function () {
      fetch(location.href, { cache: 'no-store', credentials: 'omit' })
        .then(function (reply) { return reply.ok ? reply.text() : null; })
        .then(function (html) {
          if (!html)
            return;
          var fresh = new DOMParser().parseFromString(html, 'text/html').querySelectorAll('ol.steps li');
          var shown = steps.querySelectorAll('li');
          for (var i = 0; i < fresh.length && i < shown.length; ++i) {
            shown[i].className = fresh[i].className;
            shown[i].textContent = fresh[i].textContent;
          }
        })
        .catch(function () {});
    }, 5000);
  }

  forward();
  document.addEventListener('DOMContentLoaded', function () { menu(); status(); });
})();
)js");
}

}
