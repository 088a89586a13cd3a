<?php

namespace Acme\Log;

class Logger
{
    private $channel;

    public function __construct($channel)
    {
        $this->channel = $channel;
    }

    public function info($message)
    {
        error_log('[' . $this->channel . '] ' . $message);
    }
}
